// The setting classes.
//
// Every user setting is one global object: a named, typed value with its
// default and limits (fields in the order default, minimum, maximum, value).
// A setting shown in the status window also carries its control's id, row and
// handle (WindowControl). Buttons are setting-shaped objects whose name is
// their caption, and the entries of data files' meta blocks are string
// settings named after the entry.
//
// Threads: settings are written by the start-up thread while the file is read,
// then mainly by the GUI thread, and read everywhere. Bool, int and float
// values are atomic words (relaxed); a string value is replaced and copied
// under its own mutex, so a reader never sees a half-written text.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class Parameter {
public:
    explicit Parameter(std::string name) : name(std::move(name)) {}
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;
    virtual ~Parameter() = default;

    const std::string name; // the key in parameters.xml
};

// A numeric or bool setting. Numeric setters clamp into minimum..maximum
// (plain ordered comparisons, so a float NaN passes unchanged).
template <typename T>
class ValueParameter : public Parameter {
public:
    ValueParameter(std::string name, T defaultValue, T minimum, T maximum)
        : Parameter(std::move(name)), defaultValue(defaultValue), minimum(minimum), maximum(maximum),
          value(defaultValue) {}

    T get() const { return value.load(std::memory_order_relaxed); }
    // Stores the value as it is (bools, and values already checked).
    void store(T v) { value.store(v, std::memory_order_relaxed); }
    T clamp(T v) const {
        if (v < minimum)
            return minimum;
        if (v > maximum)
            return maximum;
        return v;
    }
    // Stores the clamped value and answers it.
    T setClamped(T v) {
        const T c = clamp(v);
        store(c);
        return c;
    }
    operator T() const { return get(); }

    const T defaultValue;
    const T minimum;
    const T maximum;
    std::atomic<T> value;
};

class BoolParameter : public ValueParameter<bool> {
public:
    BoolParameter(std::string name, bool defaultValue)
        : ValueParameter(std::move(name), defaultValue, defaultValue, defaultValue) {}
};

class IntParameter : public ValueParameter<std::int32_t> {
public:
    using ValueParameter::ValueParameter;
};

class FloatParameter : public ValueParameter<float> {
public:
    using ValueParameter::ValueParameter;
};

class StringParameter : public Parameter {
public:
    StringParameter(std::string name, const std::string& value)
        : Parameter(std::move(name)), defaultValue(value), minimum(value), maximum(value), m_value(value) {}

    std::string get() const {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    void store(std::string v) {
        std::lock_guard lock(m_mutex);
        m_value = std::move(v);
    }
    bool empty() const {
        std::lock_guard lock(m_mutex);
        return m_value.empty();
    }
    operator std::string() const { return get(); }

    const std::string defaultValue;
    const std::string minimum; // no use; kept for the common shape
    const std::string maximum; // no use

private:
    mutable std::mutex m_mutex;
    std::string m_value;
};

// The window layer's handle of a control; null until the control exists.
using WindowHandle = void*;

// Second base of a setting that has a control in the status window.
class WindowControl {
public:
    WindowControl(std::uint16_t controlId, std::int32_t row) : controlId(controlId), row(row) {}
    virtual ~WindowControl() = default;

    const std::uint16_t controlId;     // child id; also the id its commands carry
    const std::int32_t row;            // y of the control's row, client pixels
    WindowHandle window = nullptr;     // set when the control is created
    void* previousProcedure = nullptr; // the replaced procedure of a subclassed edit box
};

class CheckBoxParameter : public BoolParameter, public WindowControl {
public:
    CheckBoxParameter(std::string name, bool defaultValue, std::uint16_t controlId, std::int32_t row)
        : BoolParameter(std::move(name), defaultValue), WindowControl(controlId, row) {}
};

class TextBoxIntParameter : public IntParameter, public WindowControl {
public:
    TextBoxIntParameter(std::string name, std::int32_t defaultValue, std::int32_t minimum,
                        std::int32_t maximum, std::uint16_t controlId, std::int32_t row)
        : IntParameter(std::move(name), defaultValue, minimum, maximum), WindowControl(controlId, row) {}
};

class TextBoxFloatParameter : public FloatParameter, public WindowControl {
public:
    TextBoxFloatParameter(std::string name, float defaultValue, float minimum, float maximum,
                          std::uint16_t controlId, std::int32_t row)
        : FloatParameter(std::move(name), defaultValue, minimum, maximum), WindowControl(controlId, row) {}
};

class TextBoxStringParameter : public StringParameter, public WindowControl {
public:
    TextBoxStringParameter(std::string name, const std::string& value, std::uint16_t controlId,
                           std::int32_t row)
        : StringParameter(std::move(name), value), WindowControl(controlId, row) {}
};

// A push button; its name is its caption.
class ButtonParameter : public Parameter, public WindowControl {
public:
    ButtonParameter(std::string name, std::uint16_t controlId, std::int32_t row)
        : Parameter(std::move(name)), WindowControl(controlId, row) {}
};
