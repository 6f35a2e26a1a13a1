#pragma once
// Writers of form controls. HTMLInput and HTMLCheckbox write values into attributes as given:
// a caller that puts text from outside into them escapes it first (EscapeHTML). The radio
// group and the drop-down list take raw values, compare them raw and escape what they write.
#include "html/column_format.h"

#include <string>

namespace ws {

struct TInputSpec {
    std::string Name;
    std::string Label;
    std::string Value;
    int Kind = InputText;
    int Size = 0;
    std::string Title;
    std::string Pattern;
    std::string Extra; // written right after the value attribute
    bool Required = false;
    bool Disabled = false;
    std::string InputClass;
    std::string ExtraAfter; // written at the end of the tag
    // A disabled control is not posted; its hidden twin posts the value instead.
    bool HiddenTwin = false;
    std::string Placeholder;
};

std::string HTMLInput(const TInputSpec& spec);

// An unticked box posts 0 through the hidden field, a ticked one 0 and 1.
std::string HTMLCheckbox(const std::string& name, const std::string& label,
                         const std::string& value, const std::string& titleAttribute,
                         const std::string& disabledAttribute, bool hiddenZero);

std::string HTMLRadioGroup(const std::string& name, const std::string& value,
                           const TStringArray& labels, const TStringArray& values, bool disabled,
                           const std::string& extra, const std::string& inputClass,
                           bool hiddenTwin);

// Option values are values[i], the index i when valuesAreIndexes, or the option text itself
// when values is empty. With keepUnlistedValue a value that no option has (the empty one
// included) comes first as an extra selected option, so posting the form keeps it.
std::string HTMLSelect(const std::string& name, const std::string& label, const std::string& value,
                       const TStringArray& options, const TStringArray& values,
                       bool valuesAreIndexes, const std::string& title, bool disabled,
                       const std::string& extra, bool hiddenTwin, bool keepUnlistedValue = false);

} // namespace ws
