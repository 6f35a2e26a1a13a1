#pragma once
// Limits of the competition pages, in one place.
#include <cstddef>

namespace ws::competition_limits {

// Version of the competition files the list shows; other versions are left out.
inline constexpr const char* ListedSchemaVersion = "2018001";
// Largest upload (CSV file or tournament archive) the station accepts.
inline constexpr std::size_t MaxUploadBytes = 16 * 1024 * 1024;
// Largest total of unpacked archive members, so a crafted archive cannot fill the disk.
inline constexpr std::size_t MaxUnpackedBytes = 64 * 1024 * 1024;
// Most members an archive may hold.
inline constexpr int MaxArchiveMembers = 64;
// Catch photos one competition keeps, and the bytes a backup's photos may unpack to on a
// restore (a display-size photo is a few hundred kilobytes).
inline constexpr std::size_t PhotosPerCompetition = 2000;
inline constexpr std::size_t MaxRestoredPhotoBytes = 1024LL * 1024 * 1024;
// Most lines of a CSV import.
inline constexpr int MaxCsvLines = 5000;
// Most anglers one imported or edited team may have.
inline constexpr int MaxAnglersPerTeam = 20;
// Column sizes of the schema that the offline forms enforce before writing.
inline constexpr int NameLength = 80;
inline constexpr int TagLength = 10;
inline constexpr int SpeciesNameLength = 50;
// Length limit of the province and venue inputs.
inline constexpr int PlaceInputLength = 80;
// Seconds between reloads of the upload waiting page and the announcements page.
inline constexpr int UploadWaitRefreshSeconds = 10;
inline constexpr int AnnouncementsRefreshSeconds = 60;
// The slideshow shows a new picture this often (seconds).
inline constexpr int PictureSeconds = 10;
// Longest text of one audit entry; a longer change is cut (the entry says so).
inline constexpr std::size_t AuditTextLength = 2000;
// A changed value longer than this is logged by its length, not its text (rich-text fields).
inline constexpr std::size_t AuditValueLength = 120;
// Most entries the audit page shows, newest first.
inline constexpr std::size_t AuditPageEntries = 5000;
// Team cards on one A4 page: columns and rows; the side of a card's QR code with its quiet zone
// in points (34 mm, well within a hand scanner's reach), and the quiet zone in modules (what the
// code's standard asks).
inline constexpr int TeamCardColumns = 2;
inline constexpr int TeamCardRows = 4;
inline constexpr double TeamCardCodeSide = 96;
inline constexpr int TeamCardQuietModules = 4;

} // namespace ws::competition_limits
