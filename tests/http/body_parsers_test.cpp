// Bodies parsed as they arrive must give the same fields and files whatever pieces the bytes
// come in, the boundary included.
#include "http/body_parsers.h"
#include "http/limits.h"
#include "support/file_utils.h"
#include "testkit/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace ws::http {
namespace {

namespace fs = std::filesystem;

// The fields, with each saved file's path replaced by its content, for reading the result.
struct TParsed {
    // Each entry is one "name=value" field in the order Finish gave it; a saved file's value
    // becomes "file:" plus its content, so cases compare file contents rather than generated
    // paths.
    std::vector<std::string> Fields;
    // Set once Feed returns false; no later piece is fed after that.
    bool Refused = false;
    // The defaulted equality compares the fields and the refusal together, so a piece size that
    // refuses where the whole body did not also counts as a mismatch.
    bool operator==(const TParsed&) const = default;
};

// Feeds the body in slices of piece bytes, calls Finish, and splits its result at NUL bytes. For
// example, a 10-byte body with piece 4 is fed as slices at 0, 4 and 8, of 4, 4 and 2 bytes, since
// substr clamps the last one.
TParsed ParseInPieces(std::string_view body, std::string_view boundary, std::size_t piece,
                      const TUploadTarget& target) {
    TSavedUploads saved;
    TMultipartParser parser(boundary, target, saved);
    TParsed parsed;
    for (std::size_t at = 0; at < body.size() && !parsed.Refused; at += piece)
        parsed.Refused = !parser.Feed(body.substr(at, piece));
    // Finish is called even after a refusal, so any fields gathered before it still appear.
    std::string fields = parser.Finish();
    for (std::size_t start = 0; start < fields.size();) {
        std::size_t end = fields.find('\0', start);
        std::string field = fields.substr(start, end - start);
        std::string content;
        auto equals = field.find('=');
        // A field counts as a file only when its value starts with the target directory right
        // after the '=' and that file can be read.
        if (field.find(target.Dir) == equals + 1 && ReadFileText(field.substr(equals + 1), content))
            field = field.substr(0, equals + 1) + "file:" + content;
        parsed.Fields.push_back(field);
        start = end + 1;
    }
    // The saved files are removed after every parse, so many parses share one directory and the
    // caller can check that nothing else was left there.
    for (const auto& path : saved.Paths)
        fs::remove(path);
    return parsed;
}

TEST(BodyParsers, MultipartGivesTheSameFieldsWhateverPiecesTheBodyArrivesIn) {
    testkit::TempDir dir;
    const TUploadTarget keep{dir.Path().string() + "/tmp/"};
    const std::string longValue(http_limits::MaxPartHeadLength, 'v');
    struct Case {
        const char* Name;
        std::string Body;
        std::vector<std::string> Fields;
    };
    // In the first case the preamble is ignored, the text field keeps only "one", and "--Xy"
    // inside the file is not the boundary, so it stays in the content. The second matches the
    // boundary in another case. In the third, an empty file gives "e=file:" and a part with an
    // empty file name gives no field. In the fourth, a part without a name and a file with no
    // closing boundary give nothing. In the fifth, a value of MaxPartHeadLength bytes is dropped
    // while the next field is kept.
    const Case cases[] = {
        {"text fields and a file",
         "preamble\r\n--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\none\r\ntwo\r\n"
         "--XyZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a b.txt\"\r\n"
         "Content-Type: text/plain\r\n\r\nline\r\n--Xy\r\n\r\n--XyZ--\r\n",
         {"a=one", "f=file:line\r\n--Xy\r\n"}},
        {"boundary in another case",
         "--xyz\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--XYZ--\r\n",
         {"a=x"}},
        {"empty file and no file chosen",
         "--XyZ\r\nContent-Disposition: form-data; name=\"e\"; filename=\"e.txt\"\r\n"
         "Content-Type: text/plain\r\n\r\n\r\n--XyZ\r\nContent-Disposition: form-data; "
         "name=\"n\"; filename=\"\"\r\nContent-Type: application/octet-stream\r\n\r\n\r\n"
         "--XyZ--\r\n",
         {"e=file:"}},
        {"parts without a name or a closing boundary",
         "--XyZ\r\nContent-Disposition: form-data\r\n\r\nv\r\n--XyZ\r\nContent-Disposition: "
         "form-data; name=\"f\"; filename=\"x\"\r\nContent-Type: a/b\r\n\r\ncut short",
         {}},
        {"a head too long for a field",
         "--XyZ\r\nContent-Disposition: form-data; name=\"big\"\r\n\r\n" + longValue +
             "\r\n--XyZ\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\nok\r\n--XyZ--\r\n",
         {"b=ok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TParsed whole = ParseInPieces(c.Body, "--XyZ", c.Body.size(), keep);
        EXPECT_FALSE(whole.Refused);
        EXPECT_EQ(whole.Fields, c.Fields);
        // The long-value case is over 4096 bytes, so its piece sizes go up by 997 instead of by
        // one; this cuts its parses by a factor of about a thousand.
        const std::size_t step = c.Body.size() > 4096 ? 997 : 1;
        for (std::size_t piece = 1; piece < c.Body.size(); piece += step)
            ASSERT_EQ(ParseInPieces(c.Body, "--XyZ", piece, keep), whole) << "pieces of " << piece;
        // ParseInPieces removes only the paths in saved, so an empty directory here shows that a
        // file cut short was not left behind by the parser.
        EXPECT_TRUE(fs::is_empty(dir.Path() / "tmp"));
    }
}

TEST(BodyParsers, FilePartsAreDroppedUnwrittenWhenTheTargetKeepsNone) {
    testkit::TempDir dir;
    // The false second field is a target that keeps no files: the file part gives no field, and
    // the directory is never created.
    const TUploadTarget drop{dir.Path().string() + "/tmp/", false};
    TParsed parsed = ParseInPieces(
        "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x.jpg\"\r\nContent-Type: "
        "image/jpeg\r\n\r\nJPEG\r\n--B\r\nContent-Disposition: form-data; name=\"t\"\r\n\r\nv\r\n"
        "--B--\r\n",
        "--B", 3, drop);
    EXPECT_EQ(parsed.Fields, std::vector<std::string>{"t=v"});
    EXPECT_FALSE(fs::exists(dir.Path() / "tmp"));
}

TEST(BodyParsers, UploadsBeyondTheBudgetAreRefused) {
    testkit::TempDir dir;
    // A budget of 10 bytes, shared through the target by every parse that uses it.
    TUploadBudget budget(10);
    const TUploadTarget target{dir.Path().string() + "/tmp/", true, &budget};
    const std::string head = "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x\"\r\n"
                             "Content-Type: a/b\r\n\r\n";
    // Ten bytes of file content exactly fill the budget and are accepted.
    EXPECT_EQ(ParseInPieces(head + "0123456789\r\n--B--\r\n", "--B", 5, target).Fields,
              std::vector<std::string>{"f=file:0123456789"});
    // Gives back what the first parse still counts, so the second parse starts with the whole
    // budget.
    budget.Give(budget.InUse());
    // Eleven bytes are one over the 10-byte budget, so Feed refuses.
    EXPECT_TRUE(ParseInPieces(head + "0123456789A\r\n--B--\r\n", "--B", 5, target).Refused);
    // A refusal must not leave more counted than the budget allows.
    EXPECT_LE(budget.InUse(), 10);
}

// A raw upload is head lines, a blank line, then the file; the file ends at a CR LF followed by
// two dashes, or at the end of the body, and needs both a file name and the octet-stream type.
TEST(BodyParsers, RawUploadGivesTheSameFileWhateverPiecesItArrivesIn) {
    testkit::TempDir dir;
    const TUploadTarget keep{dir.Path().string() + "/up/"};
    struct Case {
        const char* Name;
        std::string Body;
        bool Taken;
        const char* Content;
    };
    const Case cases[] = {
        {"ended by CR LF and two dashes",
         "filename=\"c:\\\\x\\\\comp 1.zip\"\r\nContent-Type: application/octet-stream\r\n\r\n"
         "PK\r\n-\r\n--end\r\nafter",
         true, "PK\r\n-"},
        {"running to the end of the body",
         "Content-Type: APPLICATION/OCTET-STREAM; filename=\"a\"\r\n\r\nall of it\r\n-", true,
         "all of it\r\n-"},
        {"no file name", "Content-Type: application/octet-stream\r\n\r\nbytes", false, ""},
        {"not announced as a file", "filename=\"a\"\r\n\r\nbytes", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Piece sizes run up to the whole body length, so the last pass feeds the body in one
        // piece.
        for (std::size_t piece = 1; piece <= c.Body.size(); ++piece) {
            TSavedUploads saved;
            TRawUploadParser parser(keep, saved);
            bool taken = true;
            for (std::size_t at = 0; at < c.Body.size() && taken; at += piece)
                taken = parser.Feed(std::string_view(c.Body).substr(at, piece));
            // Finish, which gives the saved path, is called only when every piece was taken.
            std::string path = taken ? parser.Finish() : "";
            ASSERT_EQ(taken, c.Taken) << "pieces of " << piece;
            std::string content;
            if (taken) {
                ASSERT_TRUE(ReadFileText(path, content));
                // The first case's name starts with 'e'. Its path "c:\\x\\comp 1.zip" is saved
                // under a name ending "_comp_1.zip": the last path part, with its space made an
                // underscore.
                EXPECT_TRUE(path.ends_with(c.Name[0] == 'e' ? "_comp_1.zip" : "_a"));
            }
            EXPECT_EQ(content, c.Content) << "pieces of " << piece;
            for (const auto& file : saved.Paths)
                fs::remove(file);
        }
    }
}

} // namespace
} // namespace ws::http
