#pragma once
// The printed papers of the prize-giving, as PDF: a certificate per winner, and the result
// sheets with a header on every page.
#include "competition/comp_rec.h"
#include "results/prize_standings.h"
#include "support/result.h"

#include <string>
#include <vector>

namespace ws {

// One landscape page per place of every category: place, category, team, anglers, figure,
// competition name and date.
TValueOr<std::string> CertificatesPdf(const TCompRec& record,
                                      const std::vector<TPrizeCategory>& standings);
// Every category's standings as tables; each page's header names the competition, its date,
// whether the results are final or provisional, and the page among all pages.
TValueOr<std::string> ResultSheetsPdf(const TCompRec& record,
                                      const std::vector<TPrizeCategory>& standings, bool final);

} // namespace ws
