#pragma once
// Limits and timings of the results reports and the public displays, in one place.
#include <chrono>
#include <cstddef>

namespace ws::results_limits {

// Public results pages and raw fragments reload themselves this often; a results page with
// scripts instead asks for its fragment (answered 304 while unchanged) this often, so a new
// weigh-in shows within about as long.
inline constexpr int ResultsRefreshSeconds = 60;
inline constexpr int FollowPollMilliseconds = 3000;

// The team profile screens, all their timing in one place:
// - the rotating team profile page shows the next team after this many seconds;
inline constexpr int TeamRotationSeconds = 10;
// - a team's profile is shown instead of the mini dashboard for this long after its selection
//   at the scale; from one second more the mini dashboard comes back;
inline constexpr std::chrono::seconds ProfileShowWindow{100};
// - the profile page fed by polling asks this often whether the profile changed;
inline constexpr int ProfilePollMilliseconds = 1000;
// - a profile counts as recent within this window and as stale after the stale age: the timer
//   makes one in between stale, so the screens move on instead of holding the last team;
inline constexpr std::chrono::seconds ProfileRecentWindow{90};
inline constexpr std::chrono::minutes ProfileStaleAge{5};
// - a stored weigh-in pushes the profile this far into the past, so the screens move on
//   instead of holding the team just weighed.
inline constexpr std::chrono::minutes ProfileAgeAfterWeighIn{5};

// The stream overlay shows a weigh-in this long unless its address names another time
// ("overlay?show=20"), within these bounds.
inline constexpr int OverlayShowSeconds = 15;
inline constexpr int OverlayShowMinSeconds = 3;
inline constexpr int OverlayShowMaxSeconds = 600;

// Teams per category the dashboard's category winners list.
inline constexpr int CategoryWinnersTop = 20;
// Reconnection delay sent with every event answer, so public screens refresh at a known rate
// instead of whatever their browser picks.
inline constexpr int EventRetryMilliseconds = 3000;
// Clock and weight panels poll this often.
inline constexpr int ClockPollMilliseconds = 1000;
inline constexpr int WeightPollMilliseconds = 200;
// Rows of the top bags table ("first 10" of its statement) and of the dashboard's short lists.
inline constexpr std::size_t TopBagsRows = 10;
inline constexpr std::size_t DashboardListRows = 8;
// The results model, updated after a weigh-in, reads again the weigh-ins of this many ids below
// its last one: one stored at the same time may have committed after a higher id.
inline constexpr long long ModelIdsLookedAtAgain = 64;
// The markup around one titled table of a fragment (heading, frame, line breaks), at most: room
// reserved beside its title, venue and table.
inline constexpr std::size_t SectionFrameBytes = 96;
// Bytes a results table's cell takes on average with its markup, for the room reserved for a
// table before it is written.
inline constexpr std::size_t ReportCellBytes = 40;
// Decimals of weights and other exact numbers in report cells and subtotals.
inline constexpr int ReportDecimals = 3;

// A weigh-in's answer waits at most this long for the results refresh that includes it; the
// refresh goes on and publishes when it is done.
inline constexpr std::chrono::milliseconds RefreshAnswerWait{2000};
// A refresh skipped under a busy results lock is tried again after this pause.
inline constexpr std::chrono::milliseconds RefreshRetryPause{20};

// The prize-giving: places that win a prize in each category (certificates, presentation), and
// the height of one line of a printed result sheet in points.
inline constexpr int PrizePlaces = 3;
inline constexpr double SheetLineHeight = 16;

} // namespace ws::results_limits
