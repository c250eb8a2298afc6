// orvl_win32_window_probe: the window layer's Win32 back end at work, in the
// status window's shape (880 x 476 client pixels), with a few controls of
// each kind at the program's places and a paint handler that draws bands,
// lines, a polyline and coloured texts. check.sh beside it runs it under Wine
// and Xvfb and acts as the user.
//
//   window X Y   the window, first away from X Y, then moved there by
//                another thread. Compares what Win32 reports with the
//                layer's model and the program's styles ("ok"/"FAIL"
//                lines, then "checks passed" or "checks failed: N"), prints
//                where the client area and the close button are ("client X
//                Y", "close-button X Y") and "ready" once painted. Then it
//                reports the user: "command ID", "enter ID TEXT", "close"
//                (which ends it with exit code 0). Standard input takes
//                "post N" (WM_APP + N through the layer, from another
//                thread), "winpost N" (PostMessageW to the window) and
//                "error" (the message band turns red, invalidated from
//                another thread).
//   headless     with ORVL_UI=headless: the automatic choice, 100 posts
//                from another thread and the quit after them.
//   console      a raised SIGTERM reaching the close handler; then the
//                console's Ctrl+C (SIGINT to the Wine process), which must
//                not (it is meant for the shell that started the program),
//                until a line on standard input ends the wait.
//
// Exit code 0 when every check held.
#include "platform/ui/ui.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 880, kHeight = 476;
// The layer's WM_APP, which windows.h hides behind its macro of the name.
constexpr std::uint32_t kApp = 0x8000;
constexpr ui::Colour black = ui::rgb(0, 0, 0), white = ui::rgb(255, 255, 255), red = ui::rgb(255, 0, 0),
                     green = ui::rgb(50, 205, 50), yellow = ui::rgb(255, 255, 0),
                     blue = ui::rgb(153, 204, 255), grey = ui::rgb(160, 160, 160);

int g_failures = 0;
// Set by the thread that reads standard input; the message band shows it.
std::atomic<bool> g_error{false};

void lf_print(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void lf_expect(bool condition, const std::string& what) {
    lf_print((condition ? "ok   " : "FAIL ") + what);
    if (!condition)
        ++g_failures;
}

// The install path of a Store installation: long, with descenders ("g",
// "p", "_") and a letter outside ASCII.
const std::string kInstallPath =
    "C:\\Users\\J\xC3\xBCrgen\\AppData\\Local\\Packages\\Microsoft.FlightSimulator_8wekyb3d8bbwe\\"
    "LocalCache\\Packages";

struct ControlCase {
    enum Kind { check, button, edit } kind;
    std::uint16_t id;
    ui::Rect rect;
    const char* caption; // push buttons
    bool enabled;
    bool checked;
    std::string text; // edit boxes
};

// At the program's rows and places: MSFS_2020, LOG, LIGHT_AIRCRAFT, the
// install path (1200 wide, past the window's edge), LATERAL_RANGE,
// DESTINATION, "Unblock" and "Re-read".
const std::vector<ControlCase> kControls = {
    {ControlCase::check, 32790, {5, 121, 17, 133}, "", true, false, ""},
    {ControlCase::check, 32779, {652, 149, 664, 161}, "", true, true, ""},
    {ControlCase::check, 32809, {323, 205, 335, 217}, "", false, false, ""},
    {ControlCase::edit, 32788, {111, 119, 1311, 135}, "", true, false, kInstallPath},
    {ControlCase::edit, 32818, {217, 231, 251, 247}, "", true, false, "40"},
    {ControlCase::edit, 32840, {217, 343, 267, 359}, "", false, false, "EHAM"},
    {ControlCase::button, 32829, {323, 257, 393, 277}, "Unblock", false, false, ""},
    {ControlCase::button, 32838, {758, 341, 848, 361}, "Re-read", true, false, ""},
};

void lf_createControls() {
    for (const auto& c : kControls) {
        ui::ControlHandle handle = nullptr;
        if (c.kind == ControlCase::check)
            handle = ui::createCheckBox(c.id, c.rect);
        else if (c.kind == ControlCase::button)
            handle = ui::createPushButton(c.id, c.rect, c.caption);
        else
            handle = ui::createEdit(
                c.id, c.rect, [id = c.id] { lf_print("enter " + std::to_string(id) + " " + ui::text(id)); });
        lf_expect(handle != nullptr, "control " + std::to_string(c.id) + " created");
        ui::setChecked(c.id, c.checked);
        if (c.kind == ControlCase::edit)
            ui::setText(c.id, c.text);
        ui::enable(c.id, c.enabled);
    }
}

void lf_paint(ui::Painter& p) {
    p.fillRect({0, 0, 880, 28}, black);
    p.fillRect({0, 28, 880, 112}, black);
    p.fillRect({0, 112, 880, 392}, blue);
    p.fillRect({0, 392, 880, 448}, black);
    p.fillRect({0, 448, 880, 476}, g_error ? red : green);
    p.line({0, 28}, {880, 28}, white);
    p.line({0, 392}, {880, 392}, white);
    p.line({0, 140}, {880, 140}, black);
    p.line({642, 140}, {642, 308}, black);
    p.fillRect({397, 30, 425, 112}, red);
    p.fillRect({425, 30, 453, 112}, green);
    p.text({3, 7}, "Version 0.1.0", green);
    p.text({390, 7}, "ORVL", green);
    p.text({398, 63}, "Sim", black);
    p.text({5, 35}, "MSFS 2020 mode", green);
    p.text({25, 147}, "Scan for liveries", yellow);
    // Labels that end closest to the control beside them (destination:,
    // height above gnd:, Light aircraft).
    p.text({139, 343}, "destination:", black);
    p.text({440, 343}, "height above gnd:", black);
    p.text({343, 203}, "Light aircraft", grey);
    p.text({5, 231}, "Traffic injection", black);
    // A track in the parking band: a zigzag of yellow.
    const ui::Point track[] = {{600, 440}, {640, 400}, {680, 440}, {720, 400}, {760, 440}};
    p.polyline(track, yellow);
    p.text({5, 399}, "Amsterdam Schiphol", green);
    p.text({3, 455}, "J\xC3\xBCrgen's new LATERAL_RANGE is 40", yellow);
}

HWND lf_mainWindow() {
    return FindWindowW(L"ORVL", L"ORVL");
}

std::string lf_utf8(const std::wstring& w) {
    std::string s(static_cast<std::size_t>(w.size()) * 4, '\0');
    s.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()),
                                                          s.data(), static_cast<int>(s.size()), nullptr,
                                                          nullptr)));
    return s;
}

std::wstring lf_text(HWND window) {
    wchar_t buffer[2048];
    return std::wstring(buffer, static_cast<std::size_t>(GetWindowTextW(window, buffer, 2048)));
}

std::string lf_className(HWND window) {
    wchar_t buffer[64];
    return lf_utf8(std::wstring(buffer, static_cast<std::size_t>(GetClassNameW(window, buffer, 64))));
}

// What Win32 shows of the window and its controls, against the layer's model
// and the program's styles.
void lf_checkWindow() {
    HWND main = lf_mainWindow();
    lf_expect(main != nullptr, "the main window is found by its class and title \"ORVL\"");
    if (!main)
        return;
    RECT client;
    GetClientRect(main, &client);
    lf_expect(client.right == kWidth && client.bottom == kHeight,
              "client area " + std::to_string(client.right) + "x" + std::to_string(client.bottom) +
                  " is 880x476");
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE));
    lf_expect((style & (WS_CAPTION | WS_SYSMENU)) == (WS_CAPTION | WS_SYSMENU), "caption and system menu");
    lf_expect((style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) == 0,
              "no sizing border, no min/max box");
    // Windows adds the window edge to every window with a caption.
    lf_expect((GetWindowLongPtrW(main, GWL_EXSTYLE) & ~(WS_EX_TOPMOST | WS_EX_WINDOWEDGE)) == 0,
              "no extended style of its own");

    for (const auto& c : kControls) {
        const std::string name = "control " + std::to_string(c.id);
        HWND control = GetDlgItem(main, c.id);
        lf_expect(control != nullptr, name + " found by its id");
        if (!control)
            continue;
        const auto cs = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
        const bool enabled = IsWindowEnabled(control) != FALSE;
        lf_expect(enabled == ui::isEnabled(c.id),
                  name + (enabled ? " enabled" : " disabled") + " as the model");
        RECT r;
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
        lf_expect(r.left == c.rect.left && r.top == c.rect.top && r.bottom == c.rect.bottom &&
                      r.right == std::min(c.rect.right, kWidth),
                  name + " at " + std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
                      std::to_string(r.right) + "," + std::to_string(r.bottom) + ", inside the client area");
        switch (c.kind) {
        case ControlCase::check:
            lf_expect(lf_className(control) == "Button" && (cs & 0x0F) == BS_CHECKBOX &&
                          (cs & 0xFFFF0000) == (WS_CHILD | WS_VISIBLE | (c.enabled ? 0 : WS_DISABLED)),
                      name + " is a plain \"button\" check box");
            lf_expect((IsDlgButtonChecked(main, c.id) == BST_CHECKED) == ui::isChecked(c.id),
                      name + (ui::isChecked(c.id) ? " ticked" : " unticked") + " as the model");
            break;
        case ControlCase::button:
            lf_expect(lf_className(control) == "Button" && (cs & 0x0F) == BS_DEFPUSHBUTTON,
                      name + " is a \"button\" push button");
            lf_expect(lf_utf8(lf_text(control)) == ui::text(c.id),
                      name + " caption \"" + ui::text(c.id) + "\"");
            break;
        case ControlCase::edit: {
            // The control takes WS_BORDER out of its style and draws the
            // border itself (the screenshot shows it).
            // Only a box cut short by the window's edge scrolls its text.
            const DWORD scrolls = c.rect.right > kWidth ? ES_AUTOHSCROLL : 0;
            lf_expect(lf_className(control) == "Edit" && (cs & (ES_AUTOHSCROLL | ES_MULTILINE)) == scrolls,
                      name + " is a single-line \"Edit\" box" + (scrolls ? " that scrolls" : ""));
            lf_expect(lf_utf8(lf_text(control)) == ui::text(c.id), name + " text \"" + ui::text(c.id) + "\"");
            lf_expect(static_cast<ULONG_PTR>(GetWindowLongPtrW(control, GWLP_WNDPROC)) !=
                          GetClassLongPtrW(control, GCLP_WNDPROC),
                      name + " is subclassed");
            // The text fits the box: the font's line in the box's height,
            // the whole text in its width.
            RECT inner;
            GetClientRect(control, &inner);
            HDC dc = GetDC(control);
            auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
            HGDIOBJ old = SelectObject(dc, font);
            TEXTMETRICW metrics;
            GetTextMetricsW(dc, &metrics);
            const std::wstring shown = lf_text(control);
            SIZE extent{};
            GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
            SelectObject(dc, old);
            ReleaseDC(control, dc);
            // The line the box lays its text out in (inside its one-pixel
            // border) holds the font's whole line.
            RECT format{};
            SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
            lf_expect(font != nullptr && format.bottom - format.top >= metrics.tmHeight &&
                          format.bottom <= inner.bottom - 1,
                      name + " font line " + std::to_string(metrics.tmHeight) +
                          " px fits the box's text line " + std::to_string(format.top) + ".." +
                          std::to_string(format.bottom) + " inside its " + std::to_string(inner.bottom) +
                          " px");
            lf_expect(extent.cx < inner.right, name + " text " + std::to_string(extent.cx) +
                                                   " px wide fits the box's " + std::to_string(inner.right) +
                                                   " px");
            break;
        }
        }
    }
}

std::atomic<int> g_phase{0};

void lf_appMessage(std::uint32_t message) {
    lf_print("app " + std::to_string(message) +
             (ui::isGuiThread() ? " on the GUI thread" : " on another thread"));
    if (message == kApp + 2) {
        // Everything the worker did before it posted is in the window now.
        lf_expect(ui::text(32818) == "100", "a text set by another thread is in the model");
        lf_expect(ui::isEnabled(32840), "a box enabled by another thread is enabled");
        lf_checkWindow();
    } else if (message == kApp + 3) {
        HWND main = lf_mainWindow();
        RECT outer;
        GetWindowRect(main, &outer);
        const ui::Point at = ui::windowPosition();
        lf_expect(outer.left == at.x && outer.top == at.y,
                  "the window was moved by another thread to " + std::to_string(outer.left) + "," +
                      std::to_string(outer.top) + " (the model says " + std::to_string(at.x) + "," +
                      std::to_string(at.y) + ")");
        lf_expect((GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0,
                  "topmost after setTopmost(true)");
        POINT origin{0, 0};
        ClientToScreen(main, &origin);
        lf_print("client " + std::to_string(origin.x) + " " + std::to_string(origin.y));
        // The close button of the frame: where the frame answers HTCLOSE.
        bool found = false;
        for (int x = outer.right - 1; x > outer.right - 80 && !found; --x)
            for (int y = outer.top; y < origin.y && !found; ++y)
                if (SendMessageW(main, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
                    lf_print("close-button " + std::to_string(x - 6) + " " + std::to_string(y + 6));
                    found = true;
                }
        lf_expect(found, "the frame has a close button");
        ui::invalidate({0, 0, kWidth, kHeight});
        g_phase = 1;
        lf_print(g_failures == 0 ? "checks passed" : "checks failed: " + std::to_string(g_failures));
    } else if (message == kApp + 9) {
        const ui::Point at = ui::windowPosition();
        lf_print("position " + std::to_string(at.x) + " " + std::to_string(at.y));
    }
}

int lf_window(int x, int y) {
    ui::WindowHandlers handlers;
    handlers.create = lf_createControls;
    handlers.paint = [](ui::Painter& painter) {
        lf_paint(painter);
        if (g_phase == 1) {
            g_phase = 2;
            lf_print("ready");
        }
        if (g_error)
            lf_print("painted the error");
    };
    handlers.command = [](std::uint16_t id) {
        lf_print("command " + std::to_string(id));
        // As the program does: the click only reports, the handler ticks.
        ui::setChecked(id, !ui::isChecked(id));
    };
    handlers.close = [] {
        lf_print("close");
        ui::postQuit(0);
    };
    handlers.appMessage = lf_appMessage;
    // A window made and closed before: the layer can be used again. Its
    // class is named by the probe's string resource 101, as the program's
    // is, whatever the title; its icon is resource 100.
    lf_expect(ui::createMainWindow({"ORVL probe", {x, y}, kWidth, kHeight, black}, {}),
              "a first window is made");
    HWND first = FindWindowW(nullptr, L"ORVL probe");
    lf_expect(first && lf_className(first) == "ORVL", "its class is named by string resource 101: \"ORVL\"");
    lf_expect(first && GetClassLongPtrW(first, GCLP_HICON) != 0 && GetClassLongPtrW(first, GCLP_HICONSM) != 0,
              "its class has the icon of resource 100");
    ui::destroyMainWindow();
    lf_expect(!ui::hasMainWindow() && !lf_mainWindow() && !FindWindowW(nullptr, L"ORVL probe"),
              "and is gone");
    // Away from where it ends: another thread moves it there.
    if (!ui::createMainWindow({"ORVL", {x + 50, y + 40}, kWidth, kHeight, black}, std::move(handlers))) {
        lf_print("FAIL no window");
        return 2;
    }
    lf_expect(ui::activeBackend() == ui::Backend::win32, "the automatic choice is the Win32 back end");
    std::jthread worker([x, y] {
        ui::setText(32818, "100");
        ui::enable(32840, true);
        ui::postMessage(kApp + 1);
        ui::postMessage(kApp + 2);
        ui::moveWindow({x, y});
        ui::setTopmost(true);
        ui::postMessage(kApp + 3);
    });
    // "post N" on standard input: another thread posts WM_APP + N through
    // the layer (while the script holds the window by its caption, too);
    // "winpost N": with PostMessageW to the window; "error": the message
    // band turns red, invalidated from that thread. Detached: it may be
    // blocked in a read when the process ends.
    std::thread([] {
        char line[64];
        while (std::fgets(line, sizeof line, stdin))
            if (std::strncmp(line, "post ", 5) == 0)
                ui::postMessage(kApp + static_cast<std::uint32_t>(std::atoi(line + 5)));
            else if (std::strncmp(line, "winpost ", 8) == 0)
                // As another program would: to the window, past the layer.
                PostMessageW(lf_mainWindow(), kApp + static_cast<UINT>(std::atoi(line + 8)), 0, 0);
            else if (std::strncmp(line, "error", 5) == 0) {
                // As the message line does: store, then invalidate the band.
                g_error = true;
                ui::invalidate({0, 448, 880, 476});
            }
    }).detach();
    const int code = ui::runMessageLoop();
    ui::destroyMainWindow();
    lf_print("exit " + std::to_string(code));
    return g_failures == 0 ? code : 1;
}

int lf_headless() {
    std::vector<std::uint32_t> seen;
    ui::WindowHandlers handlers;
    handlers.appMessage = [&seen](std::uint32_t message) { seen.push_back(message); };
    if (!ui::createMainWindow({"ORVL", {0, 0}, kWidth, kHeight, black}, std::move(handlers))) {
        lf_print("FAIL no headless window");
        return 2;
    }
    lf_expect(ui::activeBackend() == ui::Backend::headless, "ORVL_UI=headless picks the headless back end");
    std::jthread worker([] {
        for (std::uint32_t i = 1; i <= 100; ++i)
            ui::postMessage(kApp + i);
        ui::postQuit(7);
    });
    const int code = ui::runMessageLoop();
    lf_expect(code == 7, "the loop answers the quit code " + std::to_string(code));
    bool inOrder = seen.size() == 100;
    for (std::size_t i = 0; inOrder && i < seen.size(); ++i)
        inOrder = seen[i] == kApp + 1 + i;
    lf_expect(inOrder, "100 posts from another thread arrived in order before the quit (" +
                           std::to_string(seen.size()) + ")");
    ui::destroyMainWindow();
    return g_failures == 0 ? 0 : 1;
}

int lf_console() {
    int closes = 0;
    const auto open = [&closes] {
        ui::WindowHandlers handlers;
        handlers.close = [&closes] {
            ++closes;
            ui::postQuit(0);
        };
        return ui::createMainWindow({"ORVL", {0, 0}, kWidth, kHeight, black}, std::move(handlers),
                                    ui::Backend::headless);
    };
    if (!open())
        return 2;
    ui::installSignalHandlers();
    // The run time's SIGTERM, as a test raises it.
    std::raise(SIGTERM);
    const int raised = ui::runMessageLoop();
    lf_expect(raised == 0 && closes == 1, "a raised SIGTERM reached the close handler");
    ui::destroyMainWindow();
    if (!open())
        return 2;
    // The check sends Ctrl+C, looks that the probe still runs, then writes
    // a line.
    std::thread([] {
        char line[16];
        if (std::fgets(line, sizeof line, stdin) == nullptr)
            std::fputs("no line on standard input\n", stderr);
        ui::postQuit(0);
    }).detach();
    lf_print("waiting for Ctrl+C");
    const int code = ui::runMessageLoop();
    lf_expect(closes == 1, "Ctrl+C did not reach the close handler");
    ui::destroyMainWindow();
    return g_failures == 0 ? code : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "window" && argc > 3)
        return lf_window(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "headless")
        return lf_headless();
    if (mode == "console")
        return lf_console();
    std::fputs("usage: orvl_win32_window_probe window X Y | headless | console\n", stderr);
    return 1;
}
