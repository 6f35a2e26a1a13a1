#include "html/form_controls.h"

#include "html/html_text.h"
#include "support/text_utils.h"

namespace ws {
namespace {

struct TKindLayout {
    const char* Type = nullptr; // no type attribute when null
    bool ReadOnly = false;
    bool Sized = false;
    bool MaxLength = false;
    bool HasValue = true;
    const char* Fixed = ""; // fixed pattern or step
    bool Required = true;
    bool Disabled = true;
    bool CallerPattern = true;
    const char* FixedClass = "";
};

constexpr const char* TwoDecimals = " pattern=\"\\d+(\\.\\d{2})?\"";
constexpr const char* FourDecimals = " pattern=\"\\d+(\\.\\d{4})?\"";

TKindLayout LayoutOf(int kind) {
    TKindLayout plain;
    auto typed = [](const char* type) {
        TKindLayout layout;
        layout.Type = type;
        return layout;
    };
    auto fixed = [&](const char* type, const char* fixedText, const char* fixedClass) {
        TKindLayout layout = typed(type);
        layout.Fixed = fixedText;
        layout.CallerPattern = false;
        layout.FixedClass = fixedClass;
        return layout;
    };
    TKindLayout layout;
    switch (kind) {
    case InputText:
        return typed("text");
    case InputNumber:
        return typed("number");
    case InputReadOnly:
        layout = typed("text");
        layout.ReadOnly = layout.Sized = true;
        layout.Required = layout.Disabled = layout.CallerPattern = false;
        return layout;
    case InputPassword:
        layout = typed("password");
        layout.Sized = true;
        return layout;
    case InputTel:
        return typed("tel");
    case InputHidden:
        layout = typed("hidden");
        layout.Disabled = layout.CallerPattern = false;
        return layout;
    case InputSizedText:
        layout = typed("text");
        layout.Sized = layout.MaxLength = true;
        return layout;
    case InputFloat:
        return fixed("text", TwoDecimals, "float");
    case InputEmail:
        return typed("email");
    case InputUrl:
        return fixed("url", " pattern=\"https?://.+\"", "");
    case InputDate:
        return typed("date");
    case InputDateTime:
        return typed("datetime");
    case InputMonth:
        return typed("month");
    case InputSearch:
        layout = typed("search");
        layout.Sized = true;
        return layout;
    case InputDateTimeLocal:
        return typed("datetime-local");
    case InputCurrency:
        return fixed("text", TwoDecimals, "currency");
    case InputMaxLengthText:
        layout = typed("text");
        layout.MaxLength = true;
        return layout;
    case InputFloat4:
        return fixed("text", FourDecimals, "float");
    case InputStep3:
        return fixed("number", " step=\"0.001\" ", "float");
    case InputStep9:
        return fixed("number", " step=\"0.000000001\" ", "float");
    default:
        // Kinds 16 and 17, and anything unknown: a bare input.
        plain.HasValue = plain.Required = plain.Disabled = plain.CallerPattern = false;
        return plain;
    }
}

std::string Attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + value + "\" ";
}

std::string KindAttributes(const TInputSpec& spec, const TKindLayout& layout) {
    std::string size = std::to_string(spec.Size);
    std::string text;
    if (layout.ReadOnly) text += " READONLY";
    if (layout.Type) text += std::string(" type=\"") + layout.Type + "\"";
    if (layout.Sized) text += " size=\"" + size + "\"";
    if (layout.MaxLength) text += " maxlength=\"" + size + "\"";
    if (layout.HasValue) text += " value=\"" + spec.Value + "\"";
    text += layout.Fixed;
    text += spec.Extra;
    if (layout.Required && spec.Required) text += " required=\"required\" ";
    if (layout.Disabled && spec.Disabled) text += "  disabled=\"disabled\" ";
    if (layout.CallerPattern && !spec.Pattern.empty()) text += Attribute("pattern", spec.Pattern);
    if (*layout.FixedClass) {
        std::string classes = layout.FixedClass;
        if (!Trim(spec.InputClass).empty()) classes += " " + spec.InputClass;
        text += " class=\"" + classes + "\"";
    }
    return text;
}

} // namespace

std::string HTMLInput(const TInputSpec& spec) {
    std::string name = Attribute("name", spec.Name);
    std::string id = Attribute("id", spec.Name);
    if (spec.Kind == InputCheckbox) {
        std::string title = Trim(spec.Title).empty() ? "" : Attribute("title", spec.Title);
        std::string disabled = spec.Disabled ? "  disabled=\"disabled\" " : "";
        // A disabled box posts nothing, so its twin must post the real state, not the 0.
        if (spec.Disabled && spec.HiddenTwin)
            return HTMLCheckbox(spec.Name, spec.Label, spec.Value, title, disabled, false) +
                   "<input " + name + " type=\"hidden\" value=\"" +
                   (spec.Value == "1" ? "1" : "0") + "\" />";
        return HTMLCheckbox(spec.Name, spec.Label, spec.Value, title, disabled, true);
    }
    TKindLayout layout = LayoutOf(spec.Kind);
    std::string label = Trim(spec.Label).empty()
                            ? ""
                            : "<label for=\"" + spec.Name + "\">" + spec.Label + "</label>";
    std::string placeholder =
        spec.Placeholder.empty() ? "" : Attribute("placeholder", spec.Placeholder);
    std::string title = Trim(spec.Title).empty() ? "" : Attribute("title", spec.Title);
    std::string inputClass = Trim(spec.InputClass).empty() || *layout.FixedClass
                                 ? ""
                                 : Attribute("class", spec.InputClass);
    std::string html = label + "<input " + placeholder + title + name + id + inputClass +
                       KindAttributes(spec, layout) + " " + spec.ExtraAfter + " />";
    // Kinds that are never disabled (hidden, read-only) post their value themselves; a twin
    // would post it twice and shift the rows of an update table.
    if (spec.Disabled && spec.HiddenTwin && layout.Disabled)
        html += "<input " + name + " type=\"hidden\" value=\"" + spec.Value + "\"" + " " +
                spec.ExtraAfter + " />";
    return html;
}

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

std::string HTMLRadioGroup(const std::string& name, const std::string& value,
                           const TStringArray& labels, const TStringArray& values, bool disabled,
                           const std::string& extra, const std::string& inputClass,
                           bool hiddenTwin) {
    std::string html;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Missing values post the label itself rather than reading past the array.
        const std::string& optionValue = i < values.size() ? values[i] : labels[i];
        html +=
            "<input type=\"radio\" name=\"" + name + "\" value=\"" + EscapeHTML(optionValue) + "\"";
        if (optionValue == value) html += " checked=\"checked\" ";
        if (disabled) html += " disabled=\"disabled\" ";
        html += extra;
        if (!inputClass.empty()) html += " class=\"" + inputClass + "\" ";
        html += "/>" + labels[i];
    }
    if (disabled && hiddenTwin)
        html += "<input name=\"" + name + "\" type=\"hidden\" value=\"" + EscapeHTML(value) + "\"" +
                " />";
    return html;
}

std::string HTMLSelect(const std::string& name, const std::string& /*label*/,
                       const std::string& value, const TStringArray& options,
                       const TStringArray& values, bool valuesAreIndexes, const std::string& title,
                       bool disabled, const std::string& extra, bool hiddenTwin,
                       bool keepUnlistedValue) {
    std::string nameAttribute = Attribute("name", name);
    std::string html = "<select " + (Trim(title).empty() ? "" : Attribute("title", title)) +
                       nameAttribute + Attribute("id", name) +
                       (disabled ? "  disabled=\"disabled\" " : "") + " " + extra +
                       "class=\"form-control form-control-sm\"" + ">";
    // Raw values are compared; only what is written is escaped.
    bool listed = false;
    std::string optionsHtml;
    for (std::size_t i = 0; i < options.size(); ++i) {
        std::string optionValue = valuesAreIndexes    ? std::to_string(i)
                                  : i < values.size() ? values[i]
                                                      : options[i];
        bool selected = optionValue == value;
        listed = listed || selected;
        optionsHtml += selected ? "<option selected=\"yes\" Value=\"" : "<option Value=\"";
        optionsHtml += EscapeHTML(optionValue) + "\">" + EscapeHTML(options[i]) + "</option>";
    }
    if (keepUnlistedValue && !listed)
        html += "<option selected=\"yes\" Value=\"" + EscapeHTML(value) + "\">" +
                EscapeHTML(value) + "</option>";
    html += optionsHtml + "</select>";
    if (disabled && hiddenTwin)
        html += "<input " + nameAttribute + " type=\"hidden\" value=\"" + EscapeHTML(value) + "\"" +
                " />";
    return html;
}

} // namespace ws
