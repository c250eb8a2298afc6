/*
 * Sends form POSTs to the traffic service through libcurl and reads typed members out of its JSON
 * answers. A request gets a fresh handle, has its time-outs, size cap and optional abandon flag
 * applied, and collects the body through a write callback; the outcome comes back as an RtTransfer
 * value with an error text beside it. The member readers replace unusable values with a fallback
 * instead of throwing, so callers need to guard only the JSON parse itself. The limits are shared
 * by all requests and read anew for each one.
 */
#include "traffic_client/rt_request.h"
#include "traffic_client/rt_client.h"

#include "core/log.h"
#include "core/time_utils.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

RtTransferLimits g_rtTransferLimits;
const char* const g_serviceUrlVariable = "ORVL_SERVICE_URL";

std::string gf_serviceBase() {
    const char* value = std::getenv(g_serviceUrlVariable);
    std::string base = value ? value : "";
    // Request paths bring their own leading slash, so "host//" becomes "host". A value made only
    // of slashes ends up empty and counts as not set.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

std::size_t lf_curlWriteCallback(char* data, std::size_t size, std::size_t count, void* target) {
    auto* sink = static_cast<RtAnswerSink*>(target);
    if (!sink || !sink->text)
        return 0;
    const std::size_t bytes = size * count;
    // Checked before appending, so the text never grows past the cap: with a cap of 100 and 90
    // bytes held, 10 more are taken and 11 are refused. The flag lets lf_perform tell this refusal
    // from other write errors. The bytes counted are already decompressed.
    if (sink->text->size() + bytes > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;
    }
    sink->text->append(data, bytes);
    return bytes;
}

namespace {

// libcurl's progress callback, which it also calls while it waits for a
// silent server: a non-zero answer abandons the transfer.
int lf_abandonWhenRaised(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

void lf_applyBounds(CURL* handle, const RtRequestBounds& bounds) {
    long connect = g_rtTransferLimits.connectSeconds.load();
    long total = g_rtTransferLimits.totalSeconds.load();
    // A request can shorten the general limit but not extend it. The connect time-out must shrink
    // along with it: with the defaults, a logout bound of 2 turns 30 and 10 seconds into 2 and 2.
    if (bounds.totalSeconds > 0 && bounds.totalSeconds < total) {
        total = bounds.totalSeconds;
        connect = std::min(connect, total);
    }
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connect);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, total);
    if (bounds.abandon != nullptr) {
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, lf_abandonWhenRaised);
        // The option takes a plain void pointer, hence the cast; the callback only reads the flag.
        // The flag has to outlive the transfer.
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(bounds.abandon));
        // libcurl leaves progress reporting off by default and would then not call the function
        // set above.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    }
}

// Sets the options and performs; the empty text on success, else why not.
std::string lf_perform(CURL* handle, const std::string& url, const std::string& body, RtAnswerSink& sink,
                       const RtRequestBounds& bounds) {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "deflate,gzip");
    // The size must be set before the body: COPYPOSTFIELDS copies at once and uses the size known
    // by then, or else measures up to the first zero byte.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, body.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, lf_curlWriteCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    // The address comes from the environment, so libcurl's other schemes, such as file, are ruled
    // out here.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Signals cannot time out a transfer on a thread of a threaded program.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    lf_applyBounds(handle, bounds);
    // Stops a transfer early when the server announces a size above the cap. The write callback
    // covers answers that announce none or that unpack to more.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.maxBytes));
    // The two checks complement each other: this one verifies the certificate chain, the next that
    // the certificate belongs to the host.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const CURLcode code = curl_easy_perform(handle);
    // Tested first, because libcurl reports the callback's 0 as a general write error, whose text
    // would hide the real reason.
    if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return fmt::format("answer larger than {} bytes refused", sink.maxBytes);
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return "abandoned, the reader stops";
    // An HTTP error status is not a failure here: a 404 page with a body still counts as answered,
    // and callers judge by the JSON content.
    if (code != CURLE_OK)
        return curl_easy_strerror(code);
    return {};
}

} // namespace

RtTransfer gf_postRtRequest(CurlHandle& slot, std::string_view path, const std::string& body,
                            std::string& answer, std::string& errorText, const RtRequestBounds& bounds) {
    answer.clear();
    errorText.clear();
    // With a new handle, no option of an earlier request, such as an abandon flag, carries over
    // into this one.
    slot = gf_newTransferHandle();
    if (!slot)
        return RtTransfer::noHandle;
    const std::string base = gf_serviceBase();
    if (base.empty()) {
        slot.reset();
        errorText = fmt::format("the environment variable {} is not set", g_serviceUrlVariable);
        return RtTransfer::failed;
    }
    RtAnswerSink sink{&answer, g_rtTransferLimits.maxAnswerBytes.load()};
    errorText = lf_perform(slot.get(), base + std::string(path), body, sink, bounds);
    slot.reset();
    // A broken transfer may already have appended part of an answer; clearing it keeps callers
    // from reading a fragment.
    if (!errorText.empty()) {
        answer.clear();
        return RtTransfer::failed;
    }
    return answer.empty() ? RtTransfer::empty : RtTransfer::answered;
}

std::string gf_formValue(std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (const char c : value) {
        // As a signed char, a byte above 127 would be negative and index outside the hex table. A
        // space becomes %20, and the byte 0xE9 becomes %E9.
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                           u == '-' || u == '.' || u == '_' || u == '~';
        if (plain) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[u >> 4];
            encoded += hex[u & 15];
        }
    }
    return encoded;
}

std::int64_t gf_intMember(const nlohmann::json& answer, const char* name, std::int64_t fallback) {
    if (!answer.is_object())
        return fallback;
    const auto it = answer.find(name);
    if (it == answer.end())
        return fallback;
    // Must come before the integer test, which is true for unsigned values too; a number above the
    // signed 64-bit maximum would otherwise turn negative. Fractions and numbers written as text
    // give the fallback.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? fallback
                   : static_cast<std::int64_t>(value);
    }
    return it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

std::string gf_textMember(const nlohmann::json& answer, const char* name, std::string_view fallback) {
    if (!answer.is_object())
        return std::string(fallback);
    const auto it = answer.find(name);
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

std::int32_t gf_statusOf(const nlohmann::json& answer) {
    const std::int64_t status = gf_intMember(answer, "status", 100);
    // Out of range is treated like a missing status. Plain narrowing would turn 4294967496 into
    // 200 and make it look like a success.
    if (status < std::numeric_limits<std::int32_t>::min() ||
        status > std::numeric_limits<std::int32_t>::max())
        return 100;
    return static_cast<std::int32_t>(status);
}

std::int32_t gf_intervalMember(const nlohmann::json& answer, const char* name) {
    const std::int64_t ms = gf_intMember(answer, name, g_defaultRequestInterval);
    // Too small a value is replaced by the default, not raised to the minimum: 50 gives 2000, not
    // 100, while 90000 is cut to 60000.
    if (ms < g_minimumRequestInterval)
        return g_defaultRequestInterval;
    return static_cast<std::int32_t>(std::min<std::int64_t>(ms, g_maximumRequestInterval));
}

std::string gf_jsonErrorText(const std::exception& error) {
    std::string text = error.what();
    // A parse error quotes the bytes it stopped at; those may be a secret.
    if (const auto quote = text.find("; last read"); quote != std::string::npos)
        text.erase(quote);
    return text;
}

bool gf_transferAnswered(RtTransfer outcome, std::string_view failedLabel, const std::string& errorText,
                         std::string_view emptyLine) {
    switch (outcome) {
    case RtTransfer::noHandle:
        gf_logError("curl init error ?");
        return false;
    case RtTransfer::failed:
        gf_logError(fmt::format("{} {}: {}", gf_utcTimeTextNow(), failedLabel, errorText));
        return false;
    case RtTransfer::empty:
        // A caller that passes no line accepts an empty answer and must cope with it; a JSON parse
        // of the empty text throws.
        if (emptyLine.empty())
            return true;
        gf_logError(std::string(emptyLine));
        return false;
    case RtTransfer::answered:
        break;
    }
    return true;
}
