/*
 * Builds the station's setup page and handles its two posted forms and its calculator request.
 * SetupPage serves a GET from the current settings. A POST must carry this run's form token;
 * action "save" then goes through PostedState, the checks and SaveSetup before the station
 * restarts, and action "date" sets the weigh-in date by hand. The form rows come from the
 * SettingFields table grouped by section, so the form and the save read the same keys. The
 * calculator's field names are listed once in CalculatorFields and matched by position with member
 * arrays in CalculatorSection and CalculateLine.
 */
#include "web/setup_page.h"

#include "competition/station_hooks.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "online/lan_certificate.h"
#include "online/lan_sessions.h"
#include "online/master_results.h"
#include "online/site_publisher.h"
#include "scoring/calculator.h"
#include "support/program_state.h"
#include "support/random_hex.h"
#include "support/settings.h"
#include "support/setup_values.h"
#include "support/station_paths.h"
#include "support/text_utils.h"

#include <charconv>
#include <cstdio>

namespace ws {
namespace {

const char* const CrLf = "\r\n";

// This order must match the pointer arrays in CalculatorSection and CalculateLine, which pair each
// name with a TCalculatorFields member by index.
const char* const CalculatorFields[] = {
    "numfish",    "numdead", "numshort", "numpenalty", "valweight", "vallen", "valline",
    "pntspecies", "pntdead", "pntshort", "pntpenalty", "pntweight", "pntlen"};

std::string E(const std::string& text) {
    return EscapeHTML(text);
}

std::string Checked(bool on) {
    return on ? " checked" : "";
}

// Any text that is not wholly a decimal int within range gives lowest: "7x" stops before the end,
// an empty text fails to parse, and with a range of 0..2 the value 5 gives 0.
int PostedNumber(const TPageRequest& request, const char* name, int lowest, int highest) {
    std::string text = request.Posted(name);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return lowest;
    return value < lowest || value > highest ? lowest : value;
}

std::string TextRow(const std::string& label, const char* name, const std::string& value,
                    const std::string& extra = "") {
    // Only the value passes through E; the label and the name go into the markup as given.
    return "<tr><td><label for=\"" + std::string(name) + "\"><tl>" + label +
           "</tl></label></td><td><input type=\"text\" id=\"" + name + "\" name=\"" + name +
           "\" value=\"" + E(value) + "\"" + extra + "></td></tr>" + CrLf;
}

// Numbers-only: the page's script drops every other key, and the save keeps digits only.
std::string NumberRow(const std::string& label, const char* name, const std::string& value,
                      const std::string& title = "") {
    // The pattern and inputmode only steer the browser; on save, PostedText still keeps the digits
    // alone.
    std::string extra = " inputmode=\"numeric\" pattern=\"[0-9]*\" class=\"digits\"";
    if (!title.empty()) extra += " title=\"" + E(title) + "\"";
    return TextRow(label, name, value, extra);
}

// The SHA-256 fingerprint of a certificate, for comparing the master's with a slave's copy.
std::string FingerprintRow(const char* id, const std::string& fingerprint,
                           const std::string& link) {
    // An empty fingerprint gives no row at all.
    if (fingerprint.empty()) return "";
    return "<tr><td><tl>Certificate fingerprint (SHA-256)</tl></td><td><code id=\"" +
           std::string(id) + "\">" + E(fingerprint) + "</code> " + link + "</td></tr>" + CrLf;
}

std::string CheckRow(const std::string& label, const char* name, bool on) {
    return "<tr><td colspan=\"2\"><label><input type=\"checkbox\" id=\"" + std::string(name) +
           "\" name=\"" + name + "\" value=\"1\"" + Checked(on) + "> <tl>" + label +
           "</tl></label></td></tr>" + CrLf;
}

std::string RadioRow(const std::string& title, const char* name,
                     const std::vector<std::string>& labels, int value) {
    std::string row = "<tr><td><tl>" + title + "</tl></td><td>";
    // Each radio's value is its index, which PostedNumber reads back within 0..labels-1; a value
    // of -1 or one beyond the list leaves no radio checked.
    for (std::size_t i = 0; i < labels.size(); ++i)
        row += "<label><input type=\"radio\" name=\"" + std::string(name) + "\" value=\"" +
               std::to_string(i) + "\"" + Checked(static_cast<int>(i) == value) + "> <tl>" +
               labels[i] + "</tl></label> ";
    return row + "</td></tr>" + CrLf;
}

// What the last publish of the results site did; the error is the target's own answer.
std::string PublishStatusRow() {
    // When publishing is off, only that is shown. When it is on, the time and counts appear once
    // anything has been published, and any error is added below either text.
    auto status = PublishStatus();
    std::string text;
    if (!status->On) {
        text = "<tl>Publishing is off</tl>";
    } else {
        text = status->LastPublished.empty()
                   ? "<tl>Not published yet</tl>"
                   : "<tl>Last published:</tl> " + E(status->LastPublished) + " (" +
                         std::to_string(status->ObjectsSent) + " <tl>changed objects</tl>, " +
                         std::to_string(status->BytesSent) + " <tl>bytes</tl>)";
        if (!status->LastError.empty())
            text += "<br><span class=\"warn\"><tl>Error:</tl> " + E(status->LastError) + "</span>";
    }
    return "<tr><td><tl>Results site</tl></td><td id=\"publishstatus\">" + text + "</td></tr>" +
           CrLf;
}

std::string Heading(const std::string& title) {
    return "<tr><th colspan=\"2\"><tl>" + title + "</tl></th></tr>" + CrLf;
}

std::string PrinterRow(const TSettingField& field, const std::vector<std::string>& printers,
                       const std::string& current) {
    std::vector<std::string> names = printers;
    // NoPrinter is always the last option, so the list is never empty; the size is at least 2, so
    // the select shows as a list box rather than a drop-down.
    names.push_back(NoPrinter);
    const std::string key = field.Key;
    std::string row = "<tr><td><label for=\"" + key + "\"><tl>" + field.Label +
                      "</tl></label></td><td><select id=\"" + key + "\" name=\"" + key +
                      "\" size=\"" + std::to_string(names.size() < 2 ? 2 : names.size()) + "\">";
    for (const auto& name : names)
        row += "<option value=\"" + E(name) + "\"" + (name == current ? " selected" : "") + ">" +
               E(name) + "</option>";
    return row + "</select></td></tr>" + CrLf;
}

std::string ScalePortRow(const TSettingField& field, const std::vector<std::string>& ports,
                         const std::string& current) {
    // The datalist only suggests the detected ports; any text can still be typed, and it is saved
    // as posted.
    std::string row = TextRow(field.Label, field.Key, current, " list=\"serialports\"");
    row += "<datalist id=\"serialports\">";
    for (const auto& port : ports)
        row += "<option value=\"" + E(port) + "\">";
    return row + "</datalist>" + CrLf;
}

// Values are what the form shows; PasswordSet picks the placeholder of the password row, and
// SlaveRefused turns the master id red after a refused save.
struct TFormState {
    TSetupValues Values;
    bool PasswordSet = false;
    bool SlaveRefused = false;
};

// The master's id: shown for a slave only, red while it is missing.
std::string SlaveRow(const TFormState& f, const TSettingField& field) {
    const std::string& id = f.Values.Text(field.Key);
    bool red = f.SlaveRefused || MasterIdMissing(id);
    std::string style = red ? " style=\"background : red\"" : "";
    // The row is written for every mode and hidden with display none unless MODE is Slave, so its
    // input is still part of the form and still posted.
    bool slave = f.Values.Number("MODE") == static_cast<int>(TStationMode::Slave);
    return "<tr id=\"slaveidrow\"" + std::string(slave ? "" : " style=\"display : none\"") +
           "><td><label for=\"" + field.Key + "\"><tl>" + field.Label +
           "</tl></label></td><td><input type=\"text\" id=\"" + field.Key + "\" name=\"" +
           field.Key + "\" value=\"" + E(id) + "\"" + style + "></td></tr>" + CrLf;
}

// Never shown back; the placeholder says whether one is stored.
std::string PasswordRow(const TSettingField& field, bool set) {
    const std::string key = field.Key;
    // The value is always empty, so a save without typing posts an empty password; PostedState
    // still counts a stored one for PasswordSet.
    return "<tr><td><label for=\"" + key + "\"><tl>" + field.Label +
           "</tl></label></td><td><input type=\"password\" id=\"" + key + "\" name=\"" + key +
           "\" value=\"\" autocomplete=\"new-password\" placeholder=\"" +
           std::string(set ? "unchanged" : "not set") + "\"></td></tr>" + CrLf;
}

// What the page shows below a field: the fingerprint of the certificate it names or serves.
std::string AfterRow(const TSettingField& field, const TFormState& f) {
    const std::string key = field.Key;
    // The publishing status follows the key file field. The CA file field shows the fingerprint of
    // the file its trimmed value names, and the LAN password field shows the station's own LAN
    // certificate with a download link.
    if (key == "PUBLISHKEYFILE") return PublishStatusRow();
    if (key == "ONLINECAFILE")
        return FingerprintRow("cafingerprint",
                              CertificateFileFingerprint(Trim(f.Values.Text(field.Key))), "");
    if (key == "LANPASSWORD")
        return FingerprintRow("lanfingerprint", CertificateFileFingerprint(LanCertificateFile()),
                              "<a href=\"lancertificate\" id=\"lancertificate\" download>"
                              "<tl>Certificate file for the slaves</tl></a>");
    return "";
}

std::string TitleAttribute(const TSettingField& field) {
    // Hint is a C string; an empty one gives no title attribute.
    return *field.Hint ? " title=\"" + E(field.Hint) + "\"" : "";
}

std::string FieldRow(const TSettingField& field, const TFormState& f, const TStationHooks& hooks) {
    const TSetupValues& v = f.Values;
    const std::string& text = v.Text(field.Key);
    switch (field.Kind) {
    case TSettingKind::Digits:
        return NumberRow(field.Label, field.Key, text, field.Hint);
    case TSettingKind::Flag:
        return CheckRow(field.Label, field.Key, v.Flag(field.Key));
    case TSettingKind::Choice:
        return RadioRow(field.Label, field.Key, {field.Choices.begin(), field.Choices.end()},
                        v.Number(field.Key));
    case TSettingKind::PrinterName:
        return PrinterRow(field, hooks.Printers ? hooks.Printers() : std::vector<std::string>{},
                          text);
    case TSettingKind::ScalePort:
        return ScalePortRow(
            field, hooks.SerialPorts ? hooks.SerialPorts() : std::vector<std::string>{}, text);
    case TSettingKind::Password:
        return PasswordRow(field, f.PasswordSet);
    case TSettingKind::Hidden:
        return "";
    case TSettingKind::Text:
    case TSettingKind::Trimmed:
        break;
    }
    // Only Text and Trimmed fields reach this point, and SLAVEID is the one among them with its
    // own row.
    if (std::string_view(field.Key) == "SLAVEID") return SlaveRow(f, field);
    return TextRow(field.Label, field.Key, text, TitleAttribute(field));
}

std::string SettingsForm(const TFormState& f, const TStationHooks& hooks) {
    // Both hidden inputs travel with the save: action picks the branch in SetupPage, and token
    // must equal SetupFormToken or nothing is done.
    std::string form = "<form method=\"post\" action=\"setup\" id=\"setupform\">" +
                       std::string(CrLf) +
                       "<input type=\"hidden\" name=\"action\" value=\"save\">" +
                       "<input type=\"hidden\" name=\"token\" value=\"" + SetupFormToken() + "\">" +
                       CrLf + "<table class=\"setup\">" + CrLf;
    // The groups in the order of TSetupSection; None is shown nowhere.
    for (int s = static_cast<int>(TSetupSection::WebServer);
         s <= static_cast<int>(TSetupSection::Publishing); ++s) {
        auto section = static_cast<TSetupSection>(s);
        // Every section gets a heading even when no field belongs to it; within a section, fields
        // appear in the order of SettingFields.
        form += Heading(SetupSectionTitle(section));
        for (const TSettingField& field : SettingFields())
            if (field.Section == section) form += FieldRow(field, f, hooks) + AfterRow(field, f);
    }
    form += "</table>" + std::string(CrLf) +
            "<input type=\"submit\" id=\"savesetup\" value=\"Save\">" + CrLf + "</form>" + CrLf;
    return form;
}

std::string DateForm() {
    // A separate form with its own action and the same token, so setting the date never saves the
    // other fields.
    return "<form method=\"post\" action=\"setup\" id=\"dateform\">"
           "<input type=\"hidden\" name=\"action\" value=\"date\">"
           "<input type=\"hidden\" name=\"token\" value=\"" +
           SetupFormToken() +
           "\"><label for=\"weighindate\"><tl>Weigh In Date</tl></label> "
           "<input type=\"date\" id=\"weighindate\" name=\"weighindate\" value=\"" +
           DateText(WeighInDate()) +
           "\" title=\"Make sure this date is correct\" style=\"background : yellow; color : "
           "red\"> <input type=\"submit\" value=\"Set Date\"></form>" +
           CrLf;
}

std::string CalculatorSection() {
    // A fresh calculator supplies the default expression and the predefined formulas shown.
    TFormulaCalculator calculator;
    std::string text = "<div id=\"calculator\"><input type=\"text\" id=\"expression\" size=\"60\" "
                       "value=\"" +
                       E(calculator.Expression) + "\"><br>" + CrLf +
                       "<select id=\"predefined\"><option value=\"\"><tl>Predefined</tl></option>";
    for (const auto& entry : calculator.PredefinedFormulas()) {
        // Each entry is "NAME=FORMULA": the option shows the name and carries the formula. An
        // entry without '=' gives npos, so the whole entry becomes both the value and the label.
        std::size_t equals = entry.find('=');
        text += "<option value=\"" + E(entry.substr(equals + 1)) + "\">" +
                E(entry.substr(0, equals)) + "</option>";
    }
    text += "</select>" + std::string(CrLf) + "<table>";
    const TCalculatorFields defaults;
    const std::string* values[] = {&defaults.numfish,    &defaults.numdead,    &defaults.numshort,
                                   &defaults.numpenalty, &defaults.valweight,  &defaults.vallen,
                                   &defaults.valline,    &defaults.pntspecies, &defaults.pntdead,
                                   &defaults.pntshort,   &defaults.pntpenalty, &defaults.pntweight,
                                   &defaults.pntlen};
    for (std::size_t i = 0; i < std::size(CalculatorFields); ++i)
        text += "<tr><td>" + std::string(CalculatorFields[i]) +
                "</td><td><input type=\"text\" class=\"calcfield\" name=\"" + CalculatorFields[i] +
                "\" value=\"" + *values[i] + "\" size=\"8\"></td></tr>";
    text += "</table>" + std::string(CrLf) +
            "<input type=\"button\" id=\"calculate\" value=\"Calculate\"> "
            "<input type=\"button\" id=\"clearresults\" value=\"Clear\">" +
            CrLf + "<pre id=\"calcresults\"></pre></div>" + CrLf;
    return text;
}

std::string SetupBody(const TFormState& f, const std::string& message) {
    // The printers and serial ports are asked of the hooks each time the body is built.
    auto hooks = StationHooks();
    std::string notice =
        message.empty() ? "" : "<p id=\"setupmessage\"><b>" + message + "</b></p>" + CrLf;
    return notice + SectionBox("Weigh In Date", DateForm()) +
           SectionBox("Setup", SettingsForm(f, *hooks)) +
           SectionBox("Calculator", CalculatorSection()) +
           "<script type=\"text/javascript\" src=\"html/setup.js\"></script>" + CrLf;
}

TFormState CurrentState() {
    auto settings = Settings();
    // PasswordSet tells whether a LAN password is stored; SlaveRefused starts false.
    return {SetupValuesFrom(*settings), !settings->LANPASSWORD.empty(), false};
}

// One field as posted; a check box that is not ticked is not posted at all.
std::string PostedText(const TPageRequest& r, const TSettingField& field) {
    switch (field.Kind) {
    case TSettingKind::Flag:
        // A check box absent from the post means off, so an unticked box is saved as "0".
        return r.HasPosted(field.Key) ? "1" : "0";
    case TSettingKind::Digits:
        return DigitsOnly(r.Posted(field.Key));
    case TSettingKind::Choice:
        // Choice text outside 0..count-1 is saved as 0. A Choice with no choices gives the range
        // 0..-1, in which every value falls back to 0.
        return std::to_string(
            PostedNumber(r, field.Key, 0, static_cast<int>(field.Choices.size()) - 1));
    default:
        return r.Posted(field.Key);
    }
}

TFormState PostedState(const TPageRequest& r) {
    auto settings = Settings();
    // Starts from the stored values so that Hidden fields, which the form never posts, keep
    // theirs; every other field is overwritten by PostedText.
    TFormState f{SetupValuesFrom(*settings), false, false};
    for (const TSettingField& field : SettingFields())
        if (field.Kind != TSettingKind::Hidden) f.Values.Set(field.Key, PostedText(r, field));
    // A blank password field keeps PasswordSet when a password is stored, so after a refused save
    // the placeholder still reads unchanged.
    f.PasswordSet = !settings->LANPASSWORD.empty() || !f.Values.Text("LANPASSWORD").empty();
    return f;
}

// The answer to a save: the browser waits until the restarted station answers on its (maybe
// new) port and opens the setup page there.
std::string RestartingBody(int port) {
    return "<p id=\"restarting\" data-port=\"" + std::to_string(port) +
           "\"><b><tl>Settings saved. The weigh station restarts with them.</tl></b></p>" + CrLf +
           "<script type=\"text/javascript\" src=\"html/setup.js\"></script>" + CrLf;
}

bool ParseDate(const std::string& text, TDate& date) {
    int year = 0;
    unsigned month = 0, day = 0;
    char tail = 0;
    // Exactly three conversions are required: a fourth means text follows the day. date.ok() then
    // rejects a day the month lacks, such as the 31st of a 30-day month.
    if (std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &year, &month, &day, &tail) != 3) return false;
    date = TDate{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    return date.ok();
}

std::string SaveSettingsPage(const TPageRequest& request) {
    TFormState posted = PostedState(request);
    // The checks run in order, and the first failure returns the form with the posted values, so
    // the reader's input is kept; nothing is written before all of them pass.
    if (TResult checked = CheckSetup(posted.Values); !checked) {
        posted.SlaveRefused = true;
        return SetupBody(posted, MessageHtml(checked));
    }
    const std::string& password = posted.Values.Text("LANPASSWORD");
    // Only a non-empty posted password is length-checked.
    if (!password.empty() && !IsLongEnoughStationPassword(password))
        return SetupBody(posted, "<tl>The station password must have at least 10 characters; "
                                 "nothing was saved.</tl>");
    // The id is written into every page header and into file names: only the id's own form.
    if (std::string id = Trim(posted.Values.Text("SLAVEID")); !id.empty() && !IsStationId(id)) {
        posted.SlaveRefused = true;
        return SetupBody(posted, "<tl>A weigh station ID is three groups of three digits, e.g. "
                                 "123-456-789. Nothing was saved.</tl>");
    }
    // Written only after every check has passed; a write failure returns the form without
    // restarting.
    if (!SaveSetup(StationPaths()->SettingsFile(), posted.Values))
        return SetupBody(posted, "<tl>The settings file could not be written.</tl>");
    if (auto hooks = StationHooks(); hooks->RestartServices) hooks->RestartServices();
    // A default TSettings with only PORT set turns the posted port text into a number by
    // TSettings' own rule.
    TSettings saved;
    saved.PORT = posted.Values.Text("PORT");
    return RestartingBody(saved.PortNumber());
}

std::string SetupPage(const TPageRequest& request, TPageResponse&) {
    // Any method other than POST shows the form. A POST whose token is not this run's shows the
    // form from the current settings with a notice, and acts on nothing.
    if (request.Method != "POST") return SetupBody(CurrentState(), "");
    if (request.Posted("token") != SetupFormToken())
        return SetupBody(CurrentState(), "<tl>The form has expired. Please try again.</tl>");
    std::string action = request.Posted("action");
    if (action == "save") return SaveSettingsPage(request);
    if (action == "date") {
        TDate date;
        if (!ParseDate(request.Posted("weighindate"), date))
            return SetupBody(CurrentState(), "<tl>That is not a date.</tl>");
        SetWeighInDateByHand(date);
        return SetupBody(CurrentState(), "<tl>Weigh In Date</tl> " + DateText(date));
    }
    // An unknown action shows the form again.
    return SetupBody(CurrentState(), "");
}

// One calculation of the calculator: the result line, or the error text.
std::string CalculateLine(const TPageRequest& request, TPageResponse& response) {
    TFormulaCalculator calculator;
    // The values come from the query parameters, not from posted fields, and are matched to
    // members by the order of CalculatorFields.
    calculator.Expression = request.Param("expression");
    TCalculatorFields& f = calculator.Fields;
    std::string* fields[] = {
        &f.numfish,    &f.numdead, &f.numshort, &f.numpenalty, &f.valweight, &f.vallen, &f.valline,
        &f.pntspecies, &f.pntdead, &f.pntshort, &f.pntpenalty, &f.pntweight, &f.pntlen};
    for (std::size_t i = 0; i < std::size(CalculatorFields); ++i)
        *fields[i] = request.Param(CalculatorFields[i]);
    calculator.Calculate();
    // The answer is plain text, and only the first result line is sent.
    response.ContentType = "text/plain; charset=utf-8";
    return calculator.ResultLines.front();
}

std::string RandomToken() {
    return LowerCase(RandomHex(16));
}

} // namespace

const std::string& SetupFormToken() {
    // Lower-case hex drawn once per run, so a form loaded before a restart is answered as expired.
    static const std::string token = RandomToken();
    return token;
}

std::vector<TRoute> SetupPageRoutes() {
    // Both routes need a local reader: setup is a framed page, and setupcalc is a data route that
    // answers on its own.
    return {{"setup", TAccess::Local, SetupPage}};
}

std::vector<TRoute> SetupDataRoutes() {
    return {{"setupcalc", TAccess::Local, CalculateLine}};
}

} // namespace ws
