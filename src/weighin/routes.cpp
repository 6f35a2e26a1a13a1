#include "weighin/routes.h"

#include "competition/audit_log.h"
#include "competition/catch_photos.h"
#include "competition/current_competition.h"
#include "competition/refresh_after_change.h"
#include "competition/station_hooks.h"
#include "devices/receipt.h"
#include "devices/scale_state.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "results/dashboard.h"
#include "results/discard.h"
#include "scoring/tour_rules.h"
#include "support/event_log.h"
#include "support/file_utils.h"
#include "support/number_text.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/text_utils.h"
#include "support/translate.h"
#include "weighin/add_weight.h"
#include "weighin/catch_photo.h"
#include "weighin/limits.h"
#include "weighin/pending_photo.h"
#include "weighin/reprint_rate.h"
#include "weighin/stored_banner.h"
#include "weighin/team_address.h"
#include "weighin/team_summary.h"
#include "weighin/weigh_station_page.h"

namespace ws {
namespace {

// A reload of the answer asks for the plain page instead of posting or toggling again.
std::string AsStationAddress(const std::string& page) {
    return page + "<script>history.replaceState(null, '', 'getweighstation');</script>";
}

std::string Notice(const std::string& title, const std::string& text) {
    return SectionBox(title, "<red>" + text + "</red>");
}

std::string Translated(const std::string& text, const std::string& language) {
    auto translator = LanguageTranslator();
    return translator ? translator->TranslateText(text, language) : text;
}

// A data answer gets only the term-set pass after its route: the reader's language is applied
// here, and the markers stay for that pass.
std::string TranslatedMarked(const std::string& text, const std::string& language) {
    auto translator = LanguageTranslator();
    return translator ? translator->TranslateMarked(text, language) : text;
}

void ShowLastWeighInOnScale() {
    auto current = CurrentCompetition();
    std::string onScale =
        OneLine(current->CompInfo.Fragment(TResultsPage::OnScale)) +
        CatchPhotoHtml(current->CompFile, current->CompInfo.LastWeighInID, TPhotoSize::Display);
    UpdateDisplayState([&](TDisplayState& state) {
        if (!state.HoldsStoredResult) state.Dashboard.ScaleInfo = onScale;
    });
}

// The crowd sees what was stored, not the emptied form, until the operator starts the next
// entry.
void ShowStoredResultOnScale(const TStoredFacts& facts, const std::string& file,
                             long long weighInId, const std::string& language) {
    int units = Settings()->UNITS;
    std::string photo = CatchPhotoHtml(file, std::to_string(weighInId), TPhotoSize::Display);
    std::string panel = OneLine(Translated(StoredResultPanel(facts, units, photo), language));
    std::string strip = OneLine(Translated(LastWeighInStrip(facts, units, weighInId), language));
    UpdateDisplayState([&](TDisplayState& state) {
        state.LastWeighIn = strip;
        state.Dashboard.ScaleInfo = panel;
        state.Dashboard.TeamDailyTotal.clear();
        state.Dashboard.TeamCompetitionTotal.clear();
        state.HoldsStoredResult = true;
    });
}

// What follows a stored weigh-in only brings results, displays and receipt up to date. A
// failure there must not turn the answer into an error page: the operator would weigh the
// catch in again.
void FollowUpStoredWeighIn(const TCurrentCompetition& current, long long weighInId,
                           const std::string& language) {
    try {
        RetireTeamProfileAfterWeighIn();
        RefreshAfterWeighIn(current.CompFile, weighInId);
        if (auto hooks = StationHooks(); hooks->WriteUploadFile)
            hooks->WriteUploadFile(current.CompFile);
        if (Settings()->PrintingOn())
            PrintReceipt(current.CompInfo.CompName, std::to_string(weighInId), current.CompFile,
                         language, ReaderLanguageTranslation(), ReceiptTeamAddress);
        ShowLastWeighInOnScale();
    } catch (const std::exception& e) {
        LogEvent(TEventLevel::Error,
                 std::string("After weigh-in ") + std::to_string(weighInId) + ": " + e.what());
    } catch (...) {
        LogEvent(TEventLevel::Error, "After weigh-in " + std::to_string(weighInId) + " failed");
    }
}

// What the weigh master confirmed, for the audit trail (plain text).
std::string ConfirmedText(const std::vector<TConfirmation>& confirmed) {
    std::string text;
    for (const auto& c : confirmed)
        text +=
            (text.empty() ? "; confirmed: " : "; ") + RemoveAll(RemoveAll(c.Text, "<tl>"), "</tl>");
    return text;
}

// The photo sent with a stored weigh-in; a photo that cannot be kept is named on the page, the
// weigh-in stays stored.
std::string KeepPhotoOf(const std::string& photoFile, const std::string& file, long long id) {
    if (photoFile.empty()) return "";
    TResult kept = StoreCatchPhoto(file, id, photoFile);
    if (kept) return "";
    LogEvent(TEventLevel::Warning, "Photo of weigh-in " + std::to_string(id) + ": " + kept.Message);
    return Notice("Photo",
                  "<tl>The weigh-in is stored without its photo</tl>: " + MessageHtml(kept));
}

std::string PostedPhotoToken(const TPageRequest& request) {
    std::string token;
    FindNamedValue(request.PostFields, PhotoTokenField, token);
    return token;
}

// The confirmation form's part that carries the photo: the token of the slot it waits in (a
// fresh one for a photo just sent), and a line that says whether it comes along.
std::string PendingPhotoPart(const TPageRequest& request) {
    TPendingPhotos photos = StationPendingPhotos();
    std::string token = PostedPhotoToken(request);
    if (!request.SavedFiles.empty()) {
        TValueOr<std::string> kept = photos.Keep(request.SavedFiles.front());
        if (!kept)
            return "<p id=\"confirmphoto\"><red><tl>The photo is not kept</tl>: " +
                   EscapeHTML(kept.Message()) + "</red></p>";
        token = *kept;
    } else if (!photos.Holds(token)) {
        return "";
    }
    return std::string("<input type=\"hidden\" name=\"") + PhotoTokenField + "\" value=\"" +
           EscapeHTML(token) + "\">" +
           "<p id=\"confirmphoto\"><tl>The photo is stored with the weigh-in.</tl></p>";
}

// The photo of a post that is not sent back for confirmation: one just sent, or one that waited
// for the confirmation (taken out of its slot now, whatever the outcome, and held in waited).
std::string PhotoOfPost(const TPageRequest& request, std::optional<TTakenPhoto>& waited) {
    if (!request.SavedFiles.empty()) return request.SavedFiles.front();
    waited = StationPendingPhotos().Take(PostedPhotoToken(request));
    return waited ? waited->File() : "";
}

std::string AddWeightPage(const TPageRequest& request, TPageResponse&) {
    if (request.Method != "POST") return CurrentWeighStationPage();
    auto current = CurrentCompetition();
    if (current->CompFile.empty())
        return Notice("Error", "<tl>Select a competition before weighing in</tl>");
    if (current->Final)
        return Notice("Error", "<tl>This competition is complete: its results are final</tl>");

    TAddWeightInput input{
        current->CompFile,  current->CompInfo.TourLink,
        request.PostFields, ConvertFormulaWording(current->CompInfo.Expression),
        Settings()->UNITS,  DateText(WeighInDate()) + " " + FormatLocalTime("%H:%M:%S")};
    input.Limits = ReadEntryLimits(current->CompFile, input.Units);
    input.BagSize = BagSizeOfRules(current->CompInfo.GPRules);
    TValueOr<TStoredWeighIn> result = AddWeight(input);
    if (!result && result.Failure().Kind == TErrorKind::Confirm)
        return ConfirmationPage(request.PostFields, WeighInConfirmations(input),
                                PendingPhotoPart(request));
    std::optional<TTakenPhoto> waited;
    std::string photoFile = PhotoOfPost(request, waited);
    if (!result)
        return Notice("Error", MessageHtml(result.Failure())) +
               "<a href=\"getweighstation\"><tl>Back to the weigh station</tl></a>";

    std::string id = std::to_string(result->WeighInId);
    std::string photoNotice = KeepPhotoOf(photoFile, current->CompFile, result->WeighInId);
    AppendAudit(current->CompFile, AuditSender(request), TAuditKind::WeighIn,
                "weigh-in " + id + ": " + ReadWeighIn(current->CompFile, id).Text() +
                    ConfirmedText(result->Confirmed) +
                    (HasCatchPhoto(current->CompFile, id) ? "; with a photo" : ""));
    // The held reading belonged to this catch: the next one starts from the scale again.
    ReleaseScaleHold();
    FollowUpStoredWeighIn(*current, result->WeighInId, request.Language);
    auto facts = ReadStoredFacts(current->CompFile, result->WeighInId);
    if (facts)
        ShowStoredResultOnScale(*facts, current->CompFile, result->WeighInId, request.Language);
    std::string notice = result->PointsError.empty()
                             ? ""
                             : Notice("Points", "<tl>The weigh-in is stored, its points are 0: "
                                                "</tl>" +
                                                    EscapeHTML(result->PointsError));
    std::string thumb =
        CatchPhotoHtml(current->CompFile, std::to_string(result->WeighInId), TPhotoSize::Thumb);
    return AsStationAddress((facts ? StoredWeighInBanner(*facts, input.Units, thumb) : "") +
                            photoNotice + notice + CurrentWeighStationPage());
}

std::string ScaleDiscardPage(const TPageRequest& request, TPageResponse&) {
    auto current = CurrentCompetition();
    std::string file = current->Final ? "" : current->CompFile; // final results stay
    TResult toggled = file.empty()
                          ? TResult::Success()
                          : ToggleDiscardAudited(file, request.Params, AuditSender(request));
    if (!file.empty() && toggled && !request.Params.empty()) {
        ReleaseStoredResult(); // the result shown may be the one taken back
        RefreshAfterChange(file);
    }
    std::string notice = toggled.Message.empty() ? "" : Notice("Error", MessageHtml(toggled));
    return AsStationAddress(notice + CurrentWeighStationPage());
}

std::string SetTeamAnswer(const TPageRequest& request, TPageResponse& response) {
    auto current = CurrentCompetition();
    std::string changed;
    FindNamedValue(request.Params, "ChangedID", changed);
    std::string answer = "ok";
    std::string scaleInfo = Translated(ScaleInfoTable(request.Params), request.Language);
    // "opened": the page was (re)loaded, nothing chosen yet; a change without an element is the
    // scale's own reading. Neither takes a stored result off the scale screens.
    const bool opened = changed == "opened";
    const bool byOperator = !opened && !changed.empty();
    if (changed == "scaleteam" || changed == "scalefish" || opened) {
        TTeamSummary summary = TeamSummary(current->CompFile, request.Params, current->CompInfo,
                                           DateText(WeighInDate()));
        answer = "{ \"teaminfo\":\"" +
                 JsonEscape(TranslatedMarked(summary.Html, request.Language)) + "\" }";
        UpdateDisplayState([&](TDisplayState& state) {
            if (state.HoldsStoredResult && !byOperator) return;
            state.HoldsStoredResult = false;
            state.Dashboard.ScaleInfo = scaleInfo;
            state.Dashboard.TeamDailyTotal = summary.DailyTotal;
            state.Dashboard.TeamCompetitionTotal = summary.CompetitionTotal;
            state.Dashboard.TeamProfile = summary.Profile;
            // Without a team the profile screens keep showing the mini dashboard.
            if (!summary.Html.empty()) state.LastProfileUpdate = TDisplayClock::now();
        });
    } else {
        UpdateDisplayState([&](TDisplayState& state) {
            if (state.HoldsStoredResult && !byOperator) return;
            state.HoldsStoredResult = false;
            state.Dashboard.ScaleInfo = scaleInfo;
        });
    }
    response.StatusCode = 200;
    return answer;
}

std::string ReprintAnswer(const TPageRequest& request, TPageResponse&) {
    auto settings = Settings();
    if (!settings->PrintingOn()) return "";
    std::string id = Trim(request.Param("wid"));
    if (!id.empty() && !ParseInteger(id)) return "";
    auto current = CurrentCompetition();
    if (current->CompFile.empty()) return "";
    static TReprintRate rate;
    if (!rate.Take(current->CompFile + "|" + id, std::chrono::steady_clock::now())) return "";
    PrintReceipt(current->CompInfo.CompName, id, current->CompFile, request.Language,
                 ReaderLanguageTranslation(), ReceiptTeamAddress);
    return "";
}

// The scale's state as an event of its own: the reading's event stays the bare weight.
std::string ScaleStateAnswer(const TPageRequest&, TPageResponse& response) {
    response.ContentType = "text/event-stream";
    response.Headers.push_back("Cache-Control: no-cache");
    return "retry:" + std::to_string(weighin_limits::ScaleStateRetryMilliseconds) +
           "\ndata:" + ScaleStateText() + "\n\n";
}

// hold=1 freezes the stable weight, hold=0 lets it go; the answer is the state afterwards (still
// "moving" when a hold was refused).
std::string ScaleHoldAnswer(const TPageRequest& request, TPageResponse& response) {
    response.ContentType = "text/plain";
    if (request.Param("hold") == "0") {
        ReleaseScaleHold();
    } else if (TResult held = HoldScaleWeight(); !held) {
        LogEvent(TEventLevel::Info, "Scale hold refused: " + held.Message);
    }
    return ScaleStateText();
}

// A weigh-in's photo, only while the weigh-in counts: a discarded one's photo goes with it.
std::string CatchPhotoAnswer(const TPageRequest& request, TPageResponse& response) {
    auto current = CurrentCompetition();
    std::string id = Trim(request.Param("wid"));
    TPhotoSize size = request.Param("size") == "thumb" ? TPhotoSize::Thumb : TPhotoSize::Display;
    std::string path = CatchPhotoFile(current->CompFile, id, size);
    if (current->CompFile.empty() || path.empty()) return "";
    TWeighInFacts weighIn = ReadWeighIn(current->CompFile, id);
    std::string bytes;
    if (!weighIn.Found || weighIn.Discarded || !ReadFileText(path, bytes)) return "";
    response.ContentType = "image/jpeg";
    // The bytes as stored: the line-end rewrite of text answers would break the picture.
    response.ExactBody = true;
    response.Headers.push_back("Cache-Control: no-cache");
    return bytes;
}

std::string TeamByTagAnswer(const TPageRequest& request, TPageResponse& response) {
    response.ContentType = "application/json";
    return TeamByTag(CurrentCompetition()->CompInfo.TeamList, request.Param("tagno"));
}

} // namespace

std::vector<TRoute> WeighInPageRoutes() {
    return {
        TRoute{"getweighstation", TAccess::LocalOrDevices,
               [](const TPageRequest&, TPageResponse&) {
                   ShowLastWeighInOnScale();
                   return CurrentWeighStationPage();
               }},
        TRoute{"addweight", TAccess::LocalOrDevices, AddWeightPage},
        // Whoever may weigh in may take back the station's last weigh-in (audited).
        TRoute{"scalediscard", TAccess::LocalOrDevices, ScaleDiscardPage},
    };
}

std::vector<TRoute> WeighInDataRoutes() {
    return {
        TRoute{"setteam", TAccess::Local, SetTeamAnswer},
        TRoute{"findteambytag", TAccess::Any, TeamByTagAnswer},
        TRoute{"reprint", TAccess::LocalOrDevices, ReprintAnswer},
        TRoute{"getscalestate", TAccess::LocalOrDevices, ScaleStateAnswer},
        TRoute{"scalehold", TAccess::LocalOrDevices, ScaleHoldAnswer},
        TRoute{"catchphoto", TAccess::Any, CatchPhotoAnswer},
    };
}

std::string CurrentWeighStationPage() {
    auto current = CurrentCompetition();
    return WeighStationPage(current->CompInfo,
                            CurrentStationView(current->CompFile, current->CompInfo.LastWeighInID));
}

} // namespace ws
