// Uploads from the station and from other devices: files are kept only for the pages that take
// them, never outlive their request unless claimed, stream to disk, and stay within their caps.
#include "server_fixture.h"
#include "support/file_utils.h"

#include <filesystem>
#include <thread>

namespace ws::http {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string Boundary = "----WebKitFormBoundaryQ7";

std::string MultipartBody(const std::string& fileContent) {
    return "--" + Boundary + "\r\nContent-Disposition: form-data; name=\"compfile\"\r\n\r\n" +
           "c.fdb\r\n--" + Boundary +
           "\r\nContent-Disposition: form-data; name=\"csvfile\"; filename=\"teams.csv\"\r\n"
           "Content-Type: text/csv\r\n\r\n" +
           fileContent + "\r\n--" + Boundary + "--\r\n";
}

std::string RawBody(const std::string& fileContent) {
    return "Content-Disposition: form-data; name=\"f\"; filename=\"teams.csv\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n" +
           fileContent + "\r\n--end--\r\n";
}

std::string Post(const std::string& page, const std::string& body, bool multipart) {
    return "POST /" + page + " HTTP/1.1\r\nHost: station\r\n" +
           (multipart ? "Content-Type: multipart/form-data; boundary=" + Boundary + "\r\n"
                      : std::string()) +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// What the page handler saw of one request.
struct TSeen {
    std::vector<std::string> Fields;
    std::string UploadedFile;
    std::string SavedContent; // of the file part or raw upload, read while the request ran
    std::size_t FilesDuringRequest = 0;
};

class UploadTest : public HttpServerTest {
  protected:
    void SetUp() override {
        HttpServerTest::SetUp();
        Server.TakesFiles = [](const TRequestInfo& request) {
            return request.Document == "importteamscsv";
        };
        Handler = [this](TRequestInfo& request, TResponseInfo& response) {
            Seen = {request.PostFields, request.UploadedFile, "", FilesIn(Root + "tmp")};
            std::string path = request.UploadedFile;
            for (const auto& field : request.PostFields)
                if (field.starts_with("csvfile=")) path = field.substr(8);
            if (!path.empty()) ReadFileText(path, Seen.SavedContent);
            if (ClaimUploads && !path.empty()) {
                Claimed = Root + "kept.csv";
                if (request.ClaimUpload(path)) fs::rename(path, Claimed);
            }
            response.Content = "page";
            for (const auto& field : request.PostFields)
                response.Content += " " + field; // a careless page echoing what it was sent
        };
    }
    void TearDown() override {
        HttpServerTest::TearDown();
        EXPECT_EQ(FilesIn(Root + "tmp"), 0u) << "an upload outlived its request";
        EXPECT_EQ(Server.UploadBytesHeld(), 0);
    }

    TSeen Seen;
    bool ClaimUploads = false;
    std::string Claimed;
};

TEST_F(UploadTest, FilesAreKeptOnlyForThePagesThatTakeThemAndOnlyForTheRequest) {
    Start();
    struct Case {
        const char* Page;
        bool Multipart;
        bool Kept;
    };
    const Case cases[] = {
        {"importteamscsv", true, true},
        {"importteamscsv", false, true},
        {"addweight", true, false},
        {"addweight", false, false},
    };
    for (const char* source : {"127.0.0.1", "127.0.0.2"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(source) + " " + c.Page +
                         (c.Multipart ? " multipart" : " raw"));
            const std::string content = "name,tag\r\nPike Pals,7";
            TRawClient client(Port, source);
            ASSERT_TRUE(client.Send(Post(
                c.Page, c.Multipart ? MultipartBody(content) : RawBody(content), c.Multipart)));
            TRawResponse response = client.Read();
            ASSERT_EQ(response.StatusCode, 200);
            // A page that takes no files never learns a path on the station, so it cannot
            // give one away.
            if (!c.Kept) {
                EXPECT_EQ(response.Body.find(Root), std::string::npos) << response.Body;
            }
            EXPECT_EQ(Seen.FilesDuringRequest, c.Kept ? 1u : 0u);
            EXPECT_EQ(Seen.SavedContent, c.Kept ? content : "");
            if (c.Multipart && !c.Kept) {
                EXPECT_EQ(Seen.Fields, std::vector<std::string>{"compfile=c.fdb"});
            }
            if (!c.Multipart) {
                EXPECT_EQ(Seen.UploadedFile.empty(), !c.Kept);
            }
            // Whether kept or not, nothing is left once the answer is out.
            EXPECT_EQ(FilesIn(Root + "tmp"), 0u);
            EXPECT_EQ(Server.UploadBytesHeld(), 0);
            Seen = {};
        }
    }
}

TEST_F(UploadTest, AClaimedUploadIsLeftToItsNewOwner) {
    ClaimUploads = true;
    Start();
    for (bool multipart : {true, false}) {
        TRawResponse response = testkit::Exchange(
            Port,
            Post("importteamscsv", multipart ? MultipartBody("a,b") : RawBody("a,b"), multipart));
        EXPECT_EQ(response.StatusCode, 200);
        std::string kept;
        ASSERT_TRUE(ReadFileText(Claimed, kept));
        EXPECT_EQ(kept, "a,b");
        fs::remove(Claimed);
    }
}

// Large bodies: sent in pieces from a thread while the answer is awaited.
TRawResponse SendLarge(int port, const std::string& head, const std::string& piece,
                       std::size_t pieces, const std::string& tail) {
    TRawClient client(port);
    std::thread sender([&] {
        if (!client.Send(head)) return;
        for (std::size_t i = 0; i < pieces; ++i)
            if (!client.Send(piece)) return;
        client.Send(tail);
    });
    TRawResponse response = client.Read(false, 20s);
    client.Abort(); // ends a sender the server stopped reading
    sender.join();
    return response;
}

TEST_F(UploadTest, LargeFilesStreamToDiskWithinTheCaps) {
    Server.MaxUploadsTotal = 24 * 1024 * 1024;
    Start();
    const std::string piece(64 * 1024, 'x');
    const std::size_t pieces = 320; // 20 MiB
    const std::string fileHead = "--" + Boundary +
                                 "\r\nContent-Disposition: form-data; name=\"csvfile\"; "
                                 "filename=\"big.csv\"\r\nContent-Type: text/csv\r\n\r\n";
    const std::string fileTail = "END\r\n--" + Boundary + "--\r\n";
    const std::size_t length = fileHead.size() + pieces * piece.size() + fileTail.size();
    auto head = [&](const std::string& page, std::size_t bodyLength, bool multipart) {
        return "POST /" + page + " HTTP/1.1\r\n" +
               (multipart ? "Content-Type: multipart/form-data; boundary=" + Boundary + "\r\n"
                          : std::string()) +
               "Content-Length: " + std::to_string(bodyLength) + "\r\n\r\n";
    };

    // Within the caps: saved whole.
    TRawResponse saved =
        SendLarge(Port, head("importteamscsv", length, true) + fileHead, piece, pieces, fileTail);
    EXPECT_EQ(saved.StatusCode, 200);
    EXPECT_EQ(Seen.SavedContent.size(), pieces * piece.size() + 3);
    EXPECT_TRUE(Seen.SavedContent.ends_with("xEND"));

    // A page that takes no files reads past them without writing anything.
    Seen = {};
    TRawResponse dropped =
        SendLarge(Port, head("addweight", length, true) + fileHead, piece, pieces, fileTail);
    EXPECT_EQ(dropped.StatusCode, 200);
    EXPECT_TRUE(Seen.Fields.empty());

    // Over the cap of all uploads held at once: refused, and nothing is left behind.
    const std::size_t tooMany = 448; // 28 MiB
    const std::size_t overLength = fileHead.size() + tooMany * piece.size() + fileTail.size();
    TRawResponse refused = SendLarge(Port, head("importteamscsv", overLength, true) + fileHead,
                                     piece, tooMany, fileTail);
    EXPECT_EQ(refused.StatusCode, 413);
    EXPECT_EQ(refused.Header("connection"), "close");

    // A form body larger than a form may be is refused before it is read.
    TRawResponse form =
        SendLarge(Port, head("addweight", http_limits::MaxFormBodySize + 1, false), "a=", 1, "");
    EXPECT_EQ(form.StatusCode, 413);

    // The station goes on serving.
    EXPECT_EQ(
        testkit::Exchange(Port, Post("importteamscsv", MultipartBody("a,b"), true)).StatusCode,
        200);
    EXPECT_EQ(Seen.SavedContent, "a,b");
}

TEST_F(UploadTest, ALargeRawUploadStreamsToDiskForAPageThatTakesFiles) {
    Start();
    const std::string piece(64 * 1024, 'r');
    const std::size_t pieces = 160; // 10 MiB, more than a form may be
    const std::string rawHead =
        "Content-Disposition: form-data; name=\"f\"; filename=\"big.zip\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n";
    const std::string rawTail = "Z\r\n--end--\r\n";
    const std::size_t length = rawHead.size() + pieces * piece.size() + rawTail.size();
    auto head = [&](const std::string& page) {
        return "POST /" + page + " HTTP/1.1\r\nContent-Length: " + std::to_string(length) +
               "\r\n\r\n" + rawHead;
    };
    TRawResponse saved = SendLarge(Port, head("importteamscsv"), piece, pieces, rawTail);
    EXPECT_EQ(saved.StatusCode, 200);
    EXPECT_FALSE(Seen.UploadedFile.empty());
    EXPECT_EQ(Seen.SavedContent.size(), pieces * piece.size() + 1);
    EXPECT_TRUE(Seen.SavedContent.ends_with("rZ"));

    TRawResponse refused = SendLarge(Port, head("addweight"), piece, pieces, rawTail);
    EXPECT_EQ(refused.StatusCode, 413);
}

} // namespace
} // namespace ws::http
