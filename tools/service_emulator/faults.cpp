/*
 * Turns fault text into Fault values and back, and picks the rule a request gets. parseFault cuts
 * the text into a path and effects and passes the effects one by one to lf_applyEffect, so that
 * they gather in one Fault; the builder functions fill the same fields from code. FaultPlan keeps
 * the rules under one mutex, and take walks them in order, asks Fault::matches, counts the use
 * down and hands back a copy.
 */
#include "service_emulator/faults.h"

#include <fmt/format.h>

#include <charconv>

namespace emu {

namespace {

// Writes value before the sign is checked: "-5" is stored and then refused, so after false the
// target must not be used. parseFault keeps to this by dropping the whole Fault.
template <typename T>
bool lf_parseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "100x" stops at the x and fails, and an empty text fails as
    // no number at all.
    return result.ec == std::errc() && result.ptr == end && value >= 0;
}

// One "name" or "name=value" effect into fault; false when unknown or bad.
bool lf_applyEffect(std::string_view effect, Fault& fault) {
    const auto equals = effect.find('=');
    const std::string_view name = effect.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : effect.substr(equals + 1);
    const bool hasValue = equals != std::string_view::npos;
    if (name == "drop" || name == "empty" || name == "malformed") {
        if (name == "drop")
            fault.truncateAt = 0;
        else if (name == "empty")
            fault.empty = true;
        else
            fault.malformed = true;
        return !hasValue;
    }
    if (name == "hang") {
        fault.hang = true;
        // A bare "hang" leaves hangMs alone, at -1 unless an earlier effect set it, while "hang="
        // counts as having a value and fails on the empty number.
        return !hasValue || lf_parseNumber(value, fault.hangMs);
    }
    if (!hasValue)
        return false;
    if (name == "status")
        return lf_parseNumber(value, fault.status) && fault.status >= 100 && fault.status <= 599;
    if (name == "delay")
        return lf_parseNumber(value, fault.delayMs);
    if (name == "truncate")
        return lf_parseNumber(value, fault.truncateAt);
    if (name == "stall")
        return lf_parseNumber(value, fault.stallAt);
    if (name == "answer")
        return lf_parseNumber(value, fault.answerStatus) && fault.answerStatus > 0;
    // Zero is refused because matches treats a rule with times 0 as used up.
    if (name == "times")
        return lf_parseNumber(value, fault.times) && fault.times > 0;
    if (name == "method") {
        fault.method = std::string(value);
        return !value.empty();
    }
    return false;
}

} // namespace

bool Fault::matches(std::string_view requestMethod, std::string_view requestPath) const {
    if (times == 0)
        return false;
    if (!method.empty() && method != requestMethod)
        return false;
    if (!path.empty() && path.back() == '*')
        return requestPath.starts_with(std::string_view(path).substr(0, path.size() - 1));
    return requestPath == path;
}

// Lists the effects in a fixed order, not the order they were given in, and leaves times out;
// "drop" comes back as "truncate=0".
std::string Fault::effects() const {
    std::string text;
    auto add = [&text](const std::string& effect) {
        if (!text.empty())
            text += ',';
        text += effect;
    };
    if (!method.empty())
        add("method=" + method);
    if (status > 0)
        add(fmt::format("status={}", status));
    if (delayMs > 0)
        add(fmt::format("delay={}", delayMs));
    if (hang)
        add(hangMs < 0 ? std::string("hang") : fmt::format("hang={}", hangMs));
    if (truncateAt >= 0)
        add(fmt::format("truncate={}", truncateAt));
    if (stallAt >= 0)
        add(fmt::format("stall={}", stallAt));
    if (empty)
        add("empty");
    if (malformed)
        add("malformed");
    if (answerStatus > 0)
        add(fmt::format("answer={}", answerStatus));
    return text;
}

Fault statusFault(std::string path, int status) {
    Fault fault;
    fault.path = std::move(path);
    fault.status = status;
    return fault;
}

Fault delayFault(std::string path, int delayMs) {
    Fault fault;
    fault.path = std::move(path);
    fault.delayMs = delayMs;
    return fault;
}

Fault hangFault(std::string path, int hangMs) {
    Fault fault;
    fault.path = std::move(path);
    fault.hang = true;
    fault.hangMs = hangMs;
    return fault;
}

Fault truncateFault(std::string path, long long afterBytes) {
    Fault fault;
    fault.path = std::move(path);
    fault.truncateAt = afterBytes;
    return fault;
}

Fault stallFault(std::string path, long long afterBytes) {
    Fault fault;
    fault.path = std::move(path);
    fault.stallAt = afterBytes;
    return fault;
}

Fault dropFault(std::string path) {
    return truncateFault(std::move(path), 0);
}

Fault emptyFault(std::string path) {
    Fault fault;
    fault.path = std::move(path);
    fault.empty = true;
    return fault;
}

Fault malformedFault(std::string path) {
    Fault fault;
    fault.path = std::move(path);
    fault.malformed = true;
    return fault;
}

Fault answerStatusFault(std::string path, int status) {
    Fault fault;
    fault.path = std::move(path);
    fault.answerStatus = status;
    return fault;
}

std::optional<Fault> parseFault(std::string_view text, std::string& error) {
    // The last colon splits, so a path may hold colons itself: "/a:b:drop" gives path "/a:b" and
    // effect "drop".
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        error = fmt::format("fault \"{}\": expected PATH:EFFECT[,EFFECT...]", text);
        return std::nullopt;
    }
    Fault fault;
    fault.path = std::string(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    if (rest.empty()) {
        error = fmt::format("fault \"{}\": no effect", text);
        return std::nullopt;
    }
    // A comma at the end is accepted, as nothing is left to read after it, but an empty piece
    // between two commas is a bad effect.
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view effect = rest.substr(0, comma);
        if (!lf_applyEffect(effect, fault)) {
            error = fmt::format("fault \"{}\": bad effect \"{}\"", text, effect);
            return std::nullopt;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return fault;
}

void FaultPlan::add(Fault fault) {
    std::lock_guard lock(m_mutex);
    m_rules.push_back(std::move(fault));
}

void FaultPlan::clear() {
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

std::optional<Fault> FaultPlan::take(std::string_view method, std::string_view path) {
    std::lock_guard lock(m_mutex);
    for (auto& rule : m_rules) {
        if (!rule.matches(method, path))
            continue;
        // Only a positive count goes down; -1 stays and never runs out. A rule that reaches 0
        // stays in the list but no longer matches, and the returned copy carries the lowered
        // count.
        if (rule.times > 0)
            --rule.times;
        return rule;
    }
    return std::nullopt;
}

std::vector<Fault> FaultPlan::rules() const {
    std::lock_guard lock(m_mutex);
    return m_rules;
}

} // namespace emu
