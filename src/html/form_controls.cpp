/*
 * Writes HTML form controls as strings. HTMLInput looks up a per-kind layout in LayoutOf, which
 * says which attributes the kind writes and which of the caller's settings it honours;
 * KindAttributes then turns layout and control into attribute text. Checkboxes bypass the layout
 * and go to HTMLCheckbox. Radio groups and drop-down lists write one element per option and
 * compare raw values to pick the checked one. Each writer can add a hidden input with the same
 * name, so that a disabled control, which the browser does not post, still sends its value.
 */
#include "html/form_controls.h"

#include "html/html_text.h"
#include "support/text_utils.h"

namespace ws {
namespace {

// Describes which attributes an input kind writes and which caller settings it honours. The
// defaults write a value and honour the caller's required, disabled and pattern settings.
struct TKindLayout {
    const char* Type = nullptr; // no type attribute when null
    bool ReadOnly = false;
    // Sized and MaxLength both write control.Size, so a kind with both flags gets the same number
    // twice.
    bool Sized = false;
    bool MaxLength = false;
    bool HasValue = true;
    const char* Fixed = ""; // fixed pattern or step
    // Required, Disabled and CallerPattern add nothing themselves. When one is false, the caller's
    // matching flag or pattern is dropped for this kind.
    bool Required = true;
    bool Disabled = true;
    bool CallerPattern = true;
    // When this is non-empty, it comes first in a single class attribute with the caller's
    // InputClass appended. HTMLInput then omits its own class attribute, so the tag never carries
    // two.
    const char* FixedClass = "";
};

constexpr const char* TwoDecimals = " pattern=\"\\d+(\\.\\d{2})?\"";
constexpr const char* FourDecimals = " pattern=\"\\d+(\\.\\d{4})?\"";

TKindLayout LayoutOf(TInputKind kind) {
    TKindLayout plain;
    // Starts from the defaults, so every typed kind writes a value and honours required, disabled
    // and a caller pattern.
    auto typed = [](const char* type) {
        TKindLayout layout;
        layout.Type = type;
        return layout;
    };
    // Kinds with a built-in pattern or step ignore the caller's pattern, so the tag never carries
    // two.
    auto fixed = [&](const char* type, const char* fixedText, const char* fixedClass) {
        TKindLayout layout = typed(type);
        layout.Fixed = fixedText;
        layout.CallerPattern = false;
        layout.FixedClass = fixedClass;
        return layout;
    };
    TKindLayout layout;
    switch (kind) {
    case TInputKind::Text:
        return typed("text");
    case TInputKind::Number:
        return typed("number");
    case TInputKind::ReadOnly:
        layout = typed("text");
        layout.ReadOnly = layout.Sized = true;
        // A read-only field is never required or disabled and takes no pattern.
        layout.Required = layout.Disabled = layout.CallerPattern = false;
        return layout;
    case TInputKind::Password:
        layout = typed("password");
        layout.Sized = true;
        return layout;
    case TInputKind::Tel:
        return typed("tel");
    case TInputKind::Hidden:
        layout = typed("hidden");
        // Hidden fields never write disabled, which also keeps HTMLInput from adding a hidden
        // twin.
        layout.Disabled = layout.CallerPattern = false;
        return layout;
    case TInputKind::SizedText:
        layout = typed("text");
        layout.Sized = layout.MaxLength = true;
        return layout;
    case TInputKind::Float:
        return fixed("text", TwoDecimals, "float");
    case TInputKind::Email:
        return typed("email");
    case TInputKind::Url:
        return fixed("url", " pattern=\"https?://.+\"", "");
    case TInputKind::Date:
        return typed("date");
    case TInputKind::DateTime:
        return typed("datetime");
    case TInputKind::Month:
        return typed("month");
    case TInputKind::Search:
        layout = typed("search");
        layout.Sized = true;
        return layout;
    case TInputKind::DateTimeLocal:
        return typed("datetime-local");
    case TInputKind::Currency:
        return fixed("text", TwoDecimals, "currency");
    case TInputKind::MaxLengthText:
        layout = typed("text");
        layout.MaxLength = true;
        return layout;
    case TInputKind::Float4:
        return fixed("text", FourDecimals, "float");
    case TInputKind::Step3:
        return fixed("number", " step=\"0.001\" ", "float");
    case TInputKind::Step9:
        return fixed("number", " step=\"0.000000001\" ", "float");
    default:
        // None, and the unused numbers 16 and 17: a bare input.
        plain.HasValue = plain.Required = plain.Disabled = plain.CallerPattern = false;
        return plain;
    }
}

// Puts a space on either side and writes the value unchanged; escaping is up to the caller.
std::string Attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + value + "\" ";
}

std::string KindAttributes(const TInputControl& control, const TKindLayout& layout) {
    // Size is written as given, so a sized kind with Size 0 gets size="0".
    std::string size = std::to_string(control.Size);
    std::string text;
    if (layout.ReadOnly) text += " READONLY";
    if (layout.Type) text += std::string(" type=\"") + layout.Type + "\"";
    if (layout.Sized) text += " size=\"" + size + "\"";
    if (layout.MaxLength) text += " maxlength=\"" + size + "\"";
    if (layout.HasValue) text += " value=\"" + control.Value + "\"";
    // Within the tag, the fixed pattern or step comes first, then Extra, then required, disabled,
    // the caller's pattern and the class.
    text += layout.Fixed;
    text += control.Extra;
    if (layout.Required && control.Required) text += " required=\"required\" ";
    if (layout.Disabled && control.Disabled) text += "  disabled=\"disabled\" ";
    if (layout.CallerPattern && !control.Pattern.empty())
        text += Attribute("pattern", control.Pattern);
    if (*layout.FixedClass) {
        std::string classes = layout.FixedClass;
        if (!Trim(control.InputClass).empty()) classes += " " + control.InputClass;
        text += " class=\"" + classes + "\"";
    }
    return text;
}

} // namespace

std::string HTMLInput(const TInputControl& control) {
    std::string name = Attribute("name", control.Name);
    std::string id = Attribute("id", control.Name);
    // Checkboxes never use the kind layout. Their Value only decides whether the box is ticked.
    if (control.Kind == TInputKind::Checkbox) {
        std::string title = Trim(control.Title).empty() ? "" : Attribute("title", control.Title);
        std::string disabled = control.Disabled ? "  disabled=\"disabled\" " : "";
        // A disabled box posts nothing, so its twin must post the real state, not the 0.
        if (control.Disabled && control.HiddenTwin)
            return HTMLCheckbox(control.Name, control.Label, control.Value, title, disabled,
                                false) +
                   "<input " + name + " type=\"hidden\" value=\"" +
                   (control.Value == "1" ? "1" : "0") + "\" />";
        // Otherwise the hidden 0 is written before the box, so an unticked box still posts its
        // name.
        return HTMLCheckbox(control.Name, control.Label, control.Value, title, disabled, true);
    }
    TKindLayout layout = LayoutOf(control.Kind);
    // The label, like every value in this tag, is written without escaping.
    std::string label = Trim(control.Label).empty()
                            ? ""
                            : "<label for=\"" + control.Name + "\">" + control.Label + "</label>";
    std::string placeholder =
        control.Placeholder.empty() ? "" : Attribute("placeholder", control.Placeholder);
    std::string title = Trim(control.Title).empty() ? "" : Attribute("title", control.Title);
    // When the kind has a fixed class, KindAttributes writes the caller's class inside that
    // attribute instead.
    std::string inputClass = Trim(control.InputClass).empty() || *layout.FixedClass
                                 ? ""
                                 : Attribute("class", control.InputClass);
    // Placeholder, title, name, id and class come before the kind attributes, and ExtraAfter
    // always closes the tag.
    std::string html = label + "<input " + placeholder + title + name + id + inputClass +
                       KindAttributes(control, layout) + " " + control.ExtraAfter + " />";
    // Kinds that are never disabled (hidden, read-only) post their value themselves; a twin
    // would post it twice and shift the rows of an update table.
    if (control.Disabled && control.HiddenTwin && layout.Disabled)
        html += "<input " + name + " type=\"hidden\" value=\"" + control.Value + "\"" + " " +
                control.ExtraAfter + " />";
    return html;
}

// The hidden field and the box share one name and id. The box always posts "1" and is ticked only
// when value is "1". The label argument is not written.
std::string HTMLCheckbox(const std::string& name, const std::string& /*label*/,
                         const std::string& value, const std::string& titleAttribute,
                         const std::string& disabledAttribute, bool hiddenZero) {
    std::string nameAttribute = Attribute("name", name);
    std::string idAttribute = Attribute("id", name);
    std::string html;
    if (hiddenZero)
        html = "<input type=\"hidden\" " + nameAttribute + idAttribute + " value=\"0\" />";
    html += "<input type=\"checkbox\" " + titleAttribute + nameAttribute + idAttribute +
            " value=\"1\" " + (value == "1" ? " checked=\"yes\" " : "") + disabledAttribute + " />";
    return html;
}

std::string HTMLRadioGroup(const TRadioControl& control) {
    std::string html;
    // Each label gives one button. The label text follows its button unescaped, while the values
    // are escaped.
    for (std::size_t i = 0; i < control.Labels.size(); ++i) {
        // Missing values post the label itself rather than reading past the array.
        const std::string& optionValue =
            i < control.Values.size() ? control.Values[i] : control.Labels[i];
        html += "<input type=\"radio\" name=\"" + control.Name + "\" value=\"" +
                EscapeHTML(optionValue) + "\"";
        // The raw option value is compared with the raw control value, so escaping never breaks a
        // match.
        if (optionValue == control.Value) html += " checked=\"checked\" ";
        if (control.Disabled) html += " disabled=\"disabled\" ";
        html += control.Extra;
        if (!control.InputClass.empty()) html += " class=\"" + control.InputClass + "\" ";
        html += "/>" + control.Labels[i];
    }
    // The twin posts the control's Value whether or not any option matched it.
    if (control.Disabled && control.HiddenTwin)
        html += "<input name=\"" + control.Name + "\" type=\"hidden\" value=\"" +
                EscapeHTML(control.Value) + "\"" + " />";
    return html;
}

// Each option value comes from its index when ValuesAreIndexes is set, otherwise from Values,
// otherwise from the option text.
std::string HTMLSelect(const TSelectControl& control) {
    std::string nameAttribute = Attribute("name", control.Name);
    std::string html = "<select " +
                       (Trim(control.Title).empty() ? "" : Attribute("title", control.Title)) +
                       nameAttribute + Attribute("id", control.Name) +
                       (control.Disabled ? "  disabled=\"disabled\" " : "") + " " + control.Extra +
                       "class=\"form-control form-control-sm\"" + ">";
    // Raw values are compared; only what is written is escaped.
    bool listed = false;
    // The options are collected apart from the select tag because the extra option for an unlisted
    // value must come before them. Whether that option is needed is known only after every option
    // has been compared.
    std::string optionsHtml;
    for (std::size_t i = 0; i < control.Options.size(); ++i) {
        std::string optionValue = control.ValuesAreIndexes    ? std::to_string(i)
                                  : i < control.Values.size() ? control.Values[i]
                                                              : control.Options[i];
        // Every option whose value equals Value is marked selected, not only the first.
        bool selected = optionValue == control.Value;
        listed = listed || selected;
        optionsHtml += selected ? "<option selected=\"yes\" Value=\"" : "<option Value=\"";
        optionsHtml +=
            EscapeHTML(optionValue) + "\">" + EscapeHTML(control.Options[i]) + "</option>";
    }
    if (control.KeepUnlistedValue && !listed)
        html += "<option selected=\"yes\" Value=\"" + EscapeHTML(control.Value) + "\">" +
                EscapeHTML(control.Value) + "</option>";
    html += optionsHtml + "</select>";
    if (control.Disabled && control.HiddenTwin)
        html += "<input " + nameAttribute + " type=\"hidden\" value=\"" +
                EscapeHTML(control.Value) + "\"" + " />";
    return html;
}

} // namespace ws
