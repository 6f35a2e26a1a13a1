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

TKindLayout LayoutOf(TInputKind kind) {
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
    case TInputKind::Text:
        return typed("text");
    case TInputKind::Number:
        return typed("number");
    case TInputKind::ReadOnly:
        layout = typed("text");
        layout.ReadOnly = layout.Sized = true;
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
    if (spec.Kind == TInputKind::Checkbox) {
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

std::string HTMLRadioGroup(const TRadioSpec& spec) {
    std::string html;
    for (std::size_t i = 0; i < spec.Labels.size(); ++i) {
        // Missing values post the label itself rather than reading past the array.
        const std::string& optionValue = i < spec.Values.size() ? spec.Values[i] : spec.Labels[i];
        html += "<input type=\"radio\" name=\"" + spec.Name + "\" value=\"" +
                EscapeHTML(optionValue) + "\"";
        if (optionValue == spec.Value) html += " checked=\"checked\" ";
        if (spec.Disabled) html += " disabled=\"disabled\" ";
        html += spec.Extra;
        if (!spec.InputClass.empty()) html += " class=\"" + spec.InputClass + "\" ";
        html += "/>" + spec.Labels[i];
    }
    if (spec.Disabled && spec.HiddenTwin)
        html += "<input name=\"" + spec.Name + "\" type=\"hidden\" value=\"" +
                EscapeHTML(spec.Value) + "\"" + " />";
    return html;
}

std::string HTMLSelect(const TSelectSpec& spec) {
    std::string nameAttribute = Attribute("name", spec.Name);
    std::string html = "<select " +
                       (Trim(spec.Title).empty() ? "" : Attribute("title", spec.Title)) +
                       nameAttribute + Attribute("id", spec.Name) +
                       (spec.Disabled ? "  disabled=\"disabled\" " : "") + " " + spec.Extra +
                       "class=\"form-control form-control-sm\"" + ">";
    // Raw values are compared; only what is written is escaped.
    bool listed = false;
    std::string optionsHtml;
    for (std::size_t i = 0; i < spec.Options.size(); ++i) {
        std::string optionValue = spec.ValuesAreIndexes    ? std::to_string(i)
                                  : i < spec.Values.size() ? spec.Values[i]
                                                           : spec.Options[i];
        bool selected = optionValue == spec.Value;
        listed = listed || selected;
        optionsHtml += selected ? "<option selected=\"yes\" Value=\"" : "<option Value=\"";
        optionsHtml += EscapeHTML(optionValue) + "\">" + EscapeHTML(spec.Options[i]) + "</option>";
    }
    if (spec.KeepUnlistedValue && !listed)
        html += "<option selected=\"yes\" Value=\"" + EscapeHTML(spec.Value) + "\">" +
                EscapeHTML(spec.Value) + "</option>";
    html += optionsHtml + "</select>";
    if (spec.Disabled && spec.HiddenTwin)
        html += "<input " + nameAttribute + " type=\"hidden\" value=\"" + EscapeHTML(spec.Value) +
                "\"" + " />";
    return html;
}

} // namespace ws
