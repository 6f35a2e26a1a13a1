/*
 * Checks competition backups: BackUpCompetition zips a database, with its catch photos, into the
 * backup directory under the name guid.zip, and ReadBackup and ListBackups read the name, date and
 * save time back. RestoreBackup and the restorebackup page put a backup back, but refuse with
 * BackupNewer when the station's copy was written later, until overwrite is confirmed. Completing
 * a competition through the upload page archives it, and it stays current, read-only and marked
 * "(final)" until another is selected; deleting also leaves a backup. Backups can also be
 * downloaded, copied to removable drives and restored from an uploaded zip.
 */
#include "competition/archive_import.h"
#include "competition/backup_pages.h"
#include "competition/backups.h"
#include "competition/catch_photos.h"
#include "competition/comp_actions.h"
#include "competition/comp_files.h"
#include "competition/comp_info.h"
#include "competition/comp_pages.h"
#include "station_fixture.h"
#include "support/file_utils.h"
#include "support/password_hash.h"
#include "support/settings.h"

#include <chrono>

namespace ws {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::StationTest;

namespace fs = std::filesystem;

// Builds a request that carries only positional parameters; most pages here take the competition
// file or zip name first and an empty second item.
TPageRequest Query(std::vector<std::string> params) {
    TPageRequest request;
    request.Params = std::move(params);
    return request;
}

// The station's copy written later than anything the backup holds.
void WrittenLater(const std::string& file) {
    // Five minutes ahead of now is later than any backup made in the test, so the restore sees a
    // newer copy on the station.
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::minutes(5));
}

class Backups : public StationTest {
  protected:
    void TearDown() override {
        PublishSettings(TSettings{});
        StationTest::TearDown();
    }
    // The file's stem is the name its backup zip is expected to carry.
    std::string Guid(const std::string& file) { return fs::path(file).stem().string(); }
};

TEST_F(Backups, ACompletedCompetitionStaysCurrentReadOnlyAndMarkedFinalUntilAnotherIsSelected) {
    std::string other = NewCompetition("Carp Classic");
    std::string file = NewCompetition("Bass Cup");
    // setasdefault makes Bass Cup current before upload completes it, so the current competition
    // becomes its final copy.
    Call("setasdefault", Query({file, ""}));
    Call("upload", Query({file, ""}));

    auto current = CurrentCompetition();
    EXPECT_TRUE(current->Final);
    EXPECT_EQ(current->CompInfo.CompName, "Bass Cup (final)");
    EXPECT_TRUE(IsFinalCopy(current->CompFile)) << current->CompFile;
    // The completed competition leaves the competitions list but stays readable through the
    // current competition and the compinfo page.
    EXPECT_FALSE(fs::exists(file)) << "archived, not left in the list";
    EXPECT_THAT(CompetitionListPage(""), Not(HasSubstr("Bass Cup")));
    EXPECT_THAT(Call("compinfo", {}), HasSubstr("Bass Cup (final)"));

    // Listed from its backup by name; selecting another competition replaces it.
    std::vector<TBackupInfo> backups = ListBackups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].CompName, "Bass Cup");
    EXPECT_EQ(backups[0].Guid, Guid(file));
    EXPECT_GT(backups[0].SavedAt, 0);
    Call("setasdefault", Query({other, ""}));
    EXPECT_FALSE(CurrentCompetition()->Final);
    EXPECT_EQ(CurrentCompetition()->CompInfo.CompName, "Carp Classic");

    // Opened again later from the backups page, still read-only.
    std::string page = Call("openbackup", Query({Guid(file) + ".zip", ""}));
    EXPECT_THAT(page, HasSubstr("Bass Cup (final)")) << page;
    EXPECT_TRUE(CurrentCompetition()->Final);
    Call("setasdefault", {});
    EXPECT_EQ(CurrentCompetition()->CompFile, "");
    EXPECT_FALSE(CurrentCompetition()->Final);
}

// Completing a competition that is not current must not change which one is current.
TEST_F(Backups, CompletingAnotherCompetitionLeavesTheCurrentOneAlone) {
    std::string current = NewCompetition("Bass Cup");
    std::string done = NewCompetition("Carp Classic");
    Call("setasdefault", Query({current, ""}));
    Call("upload", Query({done, ""}));
    EXPECT_EQ(CurrentCompetition()->CompFile, current);
    EXPECT_FALSE(CurrentCompetition()->Final);
}

TEST_F(Backups, BackUpNowZipsACopyThatIsListedAndDownloaded) {
    std::string file = NewCompetition("Bass Cup");
    // backupnow leaves the competition in place and answers with a download link to its zip.
    std::string page = Call("backupnow", Query({file, ""}));
    const std::string zip = StationPaths()->Backup() + Guid(file) + ".zip";
    EXPECT_THAT(page, HasSubstr("id=\"backupdownload\" href=\"backupfile?" + Guid(file) + ".zip"))
        << page;
    EXPECT_TRUE(fs::exists(file)) << "the competition stays on the station";
    std::optional<TBackupInfo> info = ReadBackup(zip);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->CompName, "Bass Cup");
    // The backup keeps the competition's own date, 2026-03-07, which the backups page shows next
    // to its name.
    EXPECT_EQ(info->CompDate, "2026-03-07");
    EXPECT_THAT(Call("backups", {}), HasSubstr("<td>Bass Cup</td><td>2026-03-07</td>"));

    // The download returns the zip's raw bytes, which start with the zip signature PK and match
    // the file's size.
    std::string bytes = Call("backupfile", Query({Guid(file) + ".zip"}), true);
    EXPECT_EQ(bytes.substr(0, 2), "PK");
    EXPECT_EQ(bytes.size(), fs::file_size(zip));
    // Only backup zips by their plain name.
    for (const char* name : {"../competitions/x.zip", "x.FDB", "", "%2e%2e%2fx.zip", "nothere.zip"})
        EXPECT_EQ(Call("backupfile", Query({name}), true), "") << name;
}

TEST_F(Backups, ADriveCopyGoesToEveryRemovableMount) {
    // A mounts table in the /proc/mounts layout. Only the mounts under /media/ and /run/media/ are
    // expected as drives, and \040 in a mount point decodes to a space.
    const std::string mounts = "/dev/sda1 / ext4 rw 0 0\n"
                               "proc /proc proc rw 0 0\n"
                               "/dev/sdb1 /media/official/USB\\040STICK vfat rw 0 0\n"
                               "/dev/sdc1 /run/media/ann/BACKUP exfat rw 0 0\n"
                               "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                               "/dev/sdd1 /mnt/data ext4 rw 0 0\n";
    EXPECT_EQ(RemovableDrives(mounts),
              (std::vector<std::string>{"/media/official/USB STICK", "/run/media/ann/BACKUP"}));
    EXPECT_TRUE(RemovableDrives("").empty());

    std::string file = NewCompetition("Bass Cup");
    TValueOr<std::string> zip = BackUpCompetition(file);
    ASSERT_TRUE(zip) << zip.Message();
    std::string drive = dir.File("drive/");
    dir.Write("notadrive", "a file where a drive was expected");
    // Each copy goes into a weighstation-backups folder on the drive. A drive path that is really
    // a file cannot be written, so it gives no copy instead of failing the whole call.
    std::vector<std::string> copies = CopyToDrives(*zip, {drive, dir.File("notadrive") + "/"});
    ASSERT_EQ(copies.size(), 1u) << "a drive that cannot be written is left out";
    EXPECT_EQ(copies[0], drive + "weighstation-backups/" + Guid(file) + ".zip");
    EXPECT_EQ(fs::file_size(copies[0]), fs::file_size(*zip));
}

TEST_F(Backups, RestoringAsksBeforeReplacingANewerCopy) {
    std::string file = NewCompetition("Bass Cup");
    TValueOr<std::string> zip = BackUpCompetition(file);
    ASSERT_TRUE(zip) << zip.Message();
    Run(file, "UPDATE COMPETITION SET C_NAME='Bass Cup Renamed'");
    WrittenLater(file);

    // Without overwrite, the newer renamed copy is kept and the refusal has kind BackupNewer.
    TValueOr<std::string> refused = RestoreBackup(*zip, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Failure().Kind, TErrorKind::BackupNewer);
    EXPECT_EQ(GetCompInfo(file).CompName, "Bass Cup Renamed");
    WrittenLater(file); // reading it counts as a write to the engine
    // The page does not restore; it offers a link that adds "overwrite", and only that call brings
    // back the old name.
    std::string page = Call("restorebackup", Query({Guid(file) + ".zip", ""}));
    EXPECT_THAT(page, HasSubstr("restorebackup?" + Guid(file) + ".zip||overwrite")) << page;
    EXPECT_EQ(GetCompInfo(file).CompName, "Bass Cup Renamed");

    page = Call("restorebackup", Query({Guid(file) + ".zip", "", "overwrite"}));
    EXPECT_THAT(page, HasSubstr("Restored")) << page;
    EXPECT_EQ(GetCompInfo(file).CompName, "Bass Cup");
}

TEST_F(Backups, ADeletedCompetitionComesBackFromItsBackupOrAnUploadedZip) {
    std::string file = NewCompetition("Bass Cup");
    // Deleting points to the backups page instead of restoring by hand, and leaves the backup zip
    // named by the GUID.
    std::string confirm = Call("confirmdeletecomp", Query({file, ""}));
    EXPECT_THAT(confirm, HasSubstr("<a href=\"backups\">Backups</a>"));
    EXPECT_THAT(confirm, Not(HasSubstr("unzip"))) << "no more restoring by hand";
    Call("deletecomp", Query({file, ""}));
    ASSERT_FALSE(fs::exists(file));
    const std::string zip = StationPaths()->Backup() + Guid(file) + ".zip";

    // Uploaded through the page: restored at once, nothing newer is on the station.
    std::string upload = StationPaths()->Tmp() + "upload.bin";
    fs::copy_file(zip, upload);
    // With nothing newer on the station, an uploaded backup is restored at once and listed again.
    std::string page = RestoreUploadedBackupPage(upload);
    EXPECT_THAT(page, HasSubstr("Restored")) << page;
    EXPECT_EQ(GetCompInfo(file).CompName, "Bass Cup");
    EXPECT_THAT(CompetitionListPage(""), HasSubstr("Bass Cup"));

    // Uploaded again over a newer copy: kept waiting until confirmed.
    Run(file, "UPDATE COMPETITION SET C_NAME='Bass Cup Day 2'");
    WrittenLater(file);
    fs::copy_file(zip, upload);
    page = RestoreUploadedBackupPage(upload);
    // When the station's copy is newer, the upload is held and the link carries "pending" as its
    // second part until overwrite is confirmed.
    EXPECT_THAT(page, HasSubstr("restorebackup?" + Guid(file) + ".zip|pending|overwrite"));
    EXPECT_EQ(GetCompInfo(file).CompName, "Bass Cup Day 2");
    page = Call("restorebackup", Query({Guid(file) + ".zip", "pending", "overwrite"}));
    EXPECT_THAT(page, HasSubstr("Restored")) << page;
    EXPECT_EQ(GetCompInfo(file).CompName, "Bass Cup");
}

// Catch photos travel in the backup's "photos/" folder: back with a restore (in place of what
// the station has by then), out of the way of reading the backup, and gone from the station
// with a deleted competition. Their content is whatever bytes the station kept.
TEST_F(Backups, CatchPhotosGoIntoTheBackupAndBackWithARestore) {
    // Weigh-in 7 gets display and thumb photos and weigh-in 12 a display photo, and the photo
    // folder also gets notes.txt, which is not a photo.
    std::string file = NewCompetition("Bass Cup");
    fs::create_directories(CatchPhotoDirectory(file));
    auto photo = [&](const std::string& id, TPhotoSize size) {
        return CatchPhotoFile(file, id, size);
    };
    ASSERT_TRUE(WriteFileText(photo("7", TPhotoSize::Display), "display of 7"));
    ASSERT_TRUE(WriteFileText(photo("7", TPhotoSize::Thumb), "thumb of 7"));
    ASSERT_TRUE(WriteFileText(photo("12", TPhotoSize::Display), "display of 12"));
    ASSERT_TRUE(WriteFileText(CatchPhotoDirectory(file) + "notes.txt", "not a photo"));
    TValueOr<std::string> zip = BackUpCompetition(file);
    ASSERT_TRUE(zip) << zip.Message();
    EXPECT_EQ(ReadBackup(*zip)->CompName, "Bass Cup");

    // Changed on the station after the backup: the restore brings back the backup's photos.
    fs::remove(photo("12", TPhotoSize::Display));
    ASSERT_TRUE(WriteFileText(photo("7", TPhotoSize::Display), "retaken"));
    ASSERT_TRUE(WriteFileText(photo("30", TPhotoSize::Display), "after the backup"));
    TValueOr<std::string> restored = RestoreBackup(*zip, true);
    ASSERT_TRUE(restored) << restored.Message();
    std::string text;
    ASSERT_TRUE(ReadFileText(photo("7", TPhotoSize::Display), text));
    EXPECT_EQ(text, "display of 7");
    ASSERT_TRUE(ReadFileText(photo("7", TPhotoSize::Thumb), text));
    EXPECT_EQ(text, "thumb of 7");
    EXPECT_TRUE(HasCatchPhoto(file, "12"));
    EXPECT_FALSE(HasCatchPhoto(file, "30"));
    EXPECT_FALSE(fs::exists(CatchPhotoDirectory(file) + "notes.txt")) << "only photos travel";
    // The weigh-in ids come back in string order, so "12" comes before "7".
    EXPECT_EQ(WeighInsWithPhotos(file), (std::vector<std::string>{"12", "7"}));

    // Deleting archives the photos with the competition and takes them off the station.
    Call("deletecomp", Query({file, ""}));
    EXPECT_FALSE(fs::exists(CatchPhotoDirectory(file)));
    ASSERT_TRUE(RestoreBackup(StationPaths()->Backup() + Guid(file) + ".zip", false));
    EXPECT_EQ(CountCatchPhotos(file), 2u);
}

// Both a file that is no zip and a zip without a database are refused with the same message, and
// neither leaves a backup listed.
TEST_F(Backups, FilesThatAreNoBackupAreRefusedWithAClearMessage) {
    std::string notZip = StationPaths()->Tmp() + "upload.bin";
    dir.Write("tmp/upload.bin", "not a zip");
    EXPECT_THAT(RestoreUploadedBackupPage(notZip), HasSubstr("not a backup of a competition"));
    TValueOr<std::string> bytes = ZipMembers({{"notes.txt", "x"}});
    ASSERT_TRUE(bytes);
    dir.Write("tmp/upload.bin", *bytes);
    EXPECT_THAT(RestoreUploadedBackupPage(notZip), HasSubstr("not a backup of a competition"));
    EXPECT_TRUE(ListBackups().empty());
}

// The refusal's message is plain text: the member's name shows as text, not as markup.
TEST_F(Backups, ARefusedBackupNamesItsDatabaseAsTextOnThePage) {
    std::string database;
    ASSERT_TRUE(ReadFileText(NewCompetition("Bass Cup"), database));
    // The backup's only member is a real database under a name made of markup, so the refusal must
    // show that name escaped.
    TValueOr<std::string> bytes = ZipMembers({{"<img src=x onerror=alert(1)>.FDB", database}});
    ASSERT_TRUE(bytes);
    dir.Write("tmp/upload.bin", *bytes);
    std::string page = RestoreUploadedBackupPage(StationPaths()->Tmp() + "upload.bin");
    EXPECT_THAT(page, HasSubstr("does not use: &lt;img src=x onerror=alert(1)&gt;.FDB")) << page;
    EXPECT_THAT(page, Not(HasSubstr("<img src=x"))) << page;
}

// A backup zip given to the tournament import is refused with a link to the backups page, names no
// archive member, and imports nothing.
TEST_F(Backups, ABackupZipGivenToTheArchiveImportPointsToTheRestore) {
    std::string file = NewCompetition("Bass Cup");
    TValueOr<std::string> zip = BackUpCompetition(file);
    ASSERT_TRUE(zip) << zip.Message();
    std::string upload = StationPaths()->Tmp() + "upload.bin";
    fs::copy_file(*zip, upload);
    std::string page = ImportArchivePage(upload);
    EXPECT_THAT(page, HasSubstr("backup of a competition, not a tournament archive")) << page;
    EXPECT_THAT(page, HasSubstr("href=\"backups\""));
    EXPECT_THAT(page, Not(HasSubstr("_tournament.txt")));
    EXPECT_EQ(CompetitionFiles().size(), 1u) << "nothing imported";
}

// Each case publishes settings and checks both the finalise confirmation and the competition list.
// They must warn about needing an internet connection only when an online URL is set, or when the
// station is a master with the venue-network service and a password.
TEST_F(Backups, TheInternetWarningsNeedAServiceSetUp) {
    std::string file = NewCompetition("Bass Cup");
    struct TCase {
        const char* Name;
        TSettings Settings;
        bool Warns;
    };
    TSettings online;
    online.ONLINEURL = "https://127.0.0.1:9/";
    TSettings master;
    master.MODE = 2;
    master.LANSERVICE = true;
    master.LANPASSWORD = HashPassword("venue");
    const TCase cases[] = {{"no service", TSettings{}, false},
                           {"online service", online, true},
                           {"venue-network master", master, true}};
    for (const auto& c : cases) {
        PublishSettings(c.Settings);
        std::string confirm = Call("finalizecomp", Query({file, ""}));
        std::string list = CompetitionListPage("");
        EXPECT_EQ(confirm.find("MAKE SURE YOU HAVE AN INTERNET CONNECTION") != std::string::npos,
                  c.Warns)
            << c.Name << confirm;
        EXPECT_EQ(list.find("Tallyfin Net is not showing") != std::string::npos, c.Warns) << c.Name;
    }
    // Finalising on the master waits for its own service instead of saying none is set up.
    PublishSettings(master);
    // On the master, completing waits for its own service to upload instead of reporting that no
    // online service is set up.
    std::string page = Call("upload", Query({file, ""}));
    EXPECT_THAT(page, HasSubstr("Waiting for competition to upload")) << page;
    EXPECT_THAT(page, Not(HasSubstr("no online service is set up")));
}

} // namespace
} // namespace ws
