#pragma once
// The frame every full page shares (head, header with the navigation menu, footer) and the
// small layout pieces page builders insert into their bodies.
#include "html/layout_pieces.h"
#include "support/page_request.h"
#include "support/settings.h"

#include <string>
#include <vector>

namespace ws {

// What the frame needs to know about the request and the station.
struct TFrameContext {
    std::string Document;
    bool IsLocal = false;
    bool WeighDevice = false; // a paired weigh device
    std::string Language;
    std::string UserName; // the USERNAME cookie, empty when absent
    std::string CompName; // empty when no competition is loaded
    bool OnlineConnected = false;
    TScreenOptions Screen; // a kiosk screen gets no header nor footer
    TSettings Settings;
};

// The select element listing the languages by their readable names, one line per entry, sorted
// by what is shown; defaultLanguage is offered even without its file.
std::vector<std::string> LanguageSelectorLines(const std::vector<std::string>& languageNames,
                                               const std::string& defaultLanguage = "");

std::string HeadLines(const TFrameContext& context);
std::string HeadLinks();
// The header before translation; the caller translates it into the reader's language.
std::string HeaderLines(const TFrameContext& context, const std::vector<std::string>& selector);
std::string FooterLines(int mode, bool kiosk = false);

} // namespace ws
