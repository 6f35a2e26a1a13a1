#pragma once
// Writers of form controls. HTMLInput and HTMLCheckbox write values into attributes as given:
// a caller that puts text from outside into them escapes it first (EscapeHTML). The radio
// group and the drop-down list take raw values, compare them raw and escape what they write.
#include "html/column_format.h"

#include <string>

namespace ws {

struct TInputControl {
    std::string Name;
    std::string Label;
    std::string Value;
    TInputKind Kind = TInputKind::Text;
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

std::string HTMLInput(const TInputControl& control);

// An unticked box posts 0 through the hidden field, a ticked one 0 and 1.
std::string HTMLCheckbox(const std::string& name, const std::string& label,
                         const std::string& value, const std::string& titleAttribute,
                         const std::string& disabledAttribute, bool hiddenZero);

struct TRadioControl {
    std::string Name;
    std::string Value; // the checked one
    TStringArray Labels;
    TStringArray Values; // a missing value posts its label
    bool Disabled = false;
    std::string Extra; // written inside every button
    std::string InputClass;
    bool HiddenTwin = false;
};

std::string HTMLRadioGroup(const TRadioControl& control);

struct TSelectControl {
    std::string Name;
    std::string Value; // the selected one
    TStringArray Options;
    // Option values are Values[i], the index i when ValuesAreIndexes, or the option text
    // itself when Values is empty.
    TStringArray Values;
    bool ValuesAreIndexes = false;
    std::string Title;
    bool Disabled = false;
    std::string Extra; // written inside the select tag
    bool HiddenTwin = false;
    // A value that no option has (the empty one included) comes first as an extra selected
    // option, so posting the form keeps it.
    bool KeepUnlistedValue = false;
};

std::string HTMLSelect(const TSelectControl& control);

} // namespace ws
