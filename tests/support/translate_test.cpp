/*
 * Tests TcvxTranslate, which loads '.lang' files of phrase=translation lines from a directory. It
 * replaces each '<tl>phrase</tl>' marker in a text with the phrase's translation, and it learns
 * any phrase it has not seen as an empty line. Languages that were learned into or changed are
 * written back sorted, under an upper-case file name, when the translator is destroyed, refreshed
 * or told to save, while unchanged ones stay as they are. Refresh rereads files edited by hand, an
 * optional second directory supplies captions for untranslated phrases, and the shared translators
 * accept only plain names.
 */
#include "support/text_utils.h"
#include "support/translate.h"

#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace ws {
namespace {
namespace fs = std::filesystem;

class TranslateTest : public ::testing::Test {
  protected:
    std::string Dir() const { return dir.Path().string(); }
    std::string File(const std::string& name) const { return dir.Read(name); }
    // Kernels stamp files with a coarse clock; a hand edit must look new whatever the timing.
    void HandEdit(const std::string& name, const std::string& content) {
        // The new stamp is the old one plus five seconds, so the edit looks newer even when the
        // write lands in the same clock tick.
        auto before = fs::last_write_time(dir.Path() / name);
        dir.Write(name, content);
        fs::last_write_time(dir.Path() / name, before + std::chrono::seconds(5));
    }
    testkit::TempDir dir;
};

// A line splits at its first '=', so 'Sum=a=b' translates to 'a=b'. A blank or empty translation
// shows the phrase itself, and lookup is case-sensitive. A phrase holding '=' is replaced by a
// warning text, and an unclosed marker is dropped while its phrase is kept.
TEST_F(TranslateTest, LooksUpMarkedPhrases) {
    dir.Write("afrikaans.lang", "Weigh In=Weeg In\r\nBlank=  \t\nEmpty=\rSum=a=b\r\nhello=hallo\n");
    TcvxTranslate translator(Dir());
    struct Case {
        const char *name, *text, *expected;
    } cases[] = {
        {"translated", "<b><tl>Weigh In</tl></b>", "<b>Weeg In</b>"},
        {"blank translation shows the phrase", "<tl>Blank</tl>", "Blank"},
        {"empty translation shows the phrase", "<tl>Empty</tl>", "Empty"},
        {"translation holding =", "<tl>Sum</tl>", "a=b"},
        {"case-sensitive lookup", "<tl>Hello</tl>", "Hello"},
        {"lower-case line matches lower case", "<tl>hello</tl>", "hallo"},
        {"phrase holding =", "x<tl>a=b</tl>y", "xDo not use an equal(=) in phrasesy"},
        {"unmarked text", "plain <b>text</b>", "plain <b>text</b>"},
        {"unterminated marker", "a<tl>Weigh In", "aWeigh In"},
        {"unterminated marker after a phrase", "<tl>Sum</tl> and <tl>x <tl>y", "a=b and x y"},
        {"empty phrase", "[<tl></tl>]", "[]"},
        {"markers are case-sensitive", "<TL>Weigh In</TL>", "<TL>Weigh In</TL>"},
        {"empty text", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translator.TranslateText(c.text, "Afrikaans"), c.expected) << c.name;
    // TranslateMarked keeps the markers around each phrase it translates, and the language name
    // matches whatever its case.
    EXPECT_EQ(translator.TranslateMarked("<tl>Weigh In</tl>-<tl>new</tl>", "AFRIKAANS"),
              "<tl>Weeg In</tl>-<tl>new</tl>");
    EXPECT_EQ(translator.Translate("Weigh In", "afrikaans"), "Weeg In");
}

// Only '.lang' files become languages. An unknown language such as German is added when it is
// asked for and gets index 2, after the two on disk. LanguageNames replaces the vector's contents
// with upper-case names in sorted order and returns how many there are.
TEST_F(TranslateTest, LanguageNamesIgnoreCase) {
    dir.Write("zulu.lang", "");
    dir.Write("Afrikaans.lang", "");
    dir.Write("notes.txt", "");
    TcvxTranslate translator(Dir());
    EXPECT_EQ(translator.LanguageIndex("AFRIKAANS"), translator.LanguageIndex("afrikaans"));
    int german = translator.LanguageIndex("German");
    EXPECT_EQ(german, 2);
    EXPECT_EQ(translator.LanguageIndex("GERMAN"), german);
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(translator.LanguageNames(names), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"AFRIKAANS", "GERMAN", "ZULU"}));
}

// 'a' is unknown, since the file holds 'A', so it is learned empty and shows as itself. 'C=' holds
// '=' and is not learned, and German, asked for without a file, is created with its one learned
// phrase. On destruction, French is written as FRENCH.lang with its lines in byte order, 'A' then
// 'a' then 'b', and the lower-case file is gone.
TEST_F(TranslateTest, LearnedPhrasesAreSavedSortedUnderTheUpperCaseName) {
    dir.Write("french.lang", "b=B\r\nA=x\r\n");
    {
        TcvxTranslate translator(Dir());
        EXPECT_EQ(translator.TranslateText("<tl>a</tl><tl>C=</tl><tl>a</tl>", "French"),
                  "aDo not use an equal(=) in phrasesa");
        EXPECT_EQ(translator.Translate("Z", "German"), "Z");
    }
    EXPECT_EQ(File("FRENCH.lang"), "A=x\r\na=\r\nb=B\r\n");
    EXPECT_EQ(File("GERMAN.lang"), "Z=\r\n");
    EXPECT_FALSE(fs::exists(dir.Path() / "french.lang")) << "the lower-case file is replaced";
    // Reloading finds just the two upper-case languages.
    TcvxTranslate reloaded(Dir());
    std::vector<std::string> names;
    EXPECT_EQ(reloaded.LanguageNames(names), 2);
}

// Both files name one language, so their lines are merged and written to the upper-case file, and
// the other file is removed.
TEST_F(TranslateTest, TwoFilesOfOneLanguageBecomeOne) {
    dir.Write("ITALIAN.lang", "Fish=Pesce\r\n");
    dir.Write("Italian.lang", "Boat=Barca\r\n");
    {
        TcvxTranslate translator(Dir());
        EXPECT_EQ(translator.TranslateText("<tl>Fish</tl> <tl>Boat</tl>", "italian"),
                  "Pesce Barca");
    }
    EXPECT_EQ(File("ITALIAN.lang"), "Boat=Barca\r\nFish=Pesce\r\n");
    EXPECT_FALSE(fs::exists(dir.Path() / "Italian.lang"));
}

// A language that is loaded and never changed is not rewritten, so its unsorted '\n' lines stay
// byte for byte.
TEST_F(TranslateTest, UnchangedLanguagesAreNotRewritten) {
    dir.Write("ENGLISH.lang", "b=1\na=2\n");
    { TcvxTranslate translator(Dir()); }
    EXPECT_EQ(File("ENGLISH.lang"), "b=1\na=2\n");
}

// A shipped caption fills a phrase only in the language file of the same name, and only where the
// learned file has no line or an empty one. A blank caption gives no translation, a shipped line
// without '=' does not appear in the saved file, and files other than '.lang' are ignored.
TEST_F(TranslateTest, ShippedCaptionsFillOnlyWhatTheLearnedFileLeavesUntranslated) {
    testkit::TempDir shipped;
    shipped.Write("ENGLISH_ZA.lang", "WEIGHED_AT=Weighed at\nFISH=Fish\nTEAM=Team\nLEN=Length\n"
                                     "BLANK=  \nno phrase line\n");
    shipped.Write("notes.txt", "TEAM=Not a language\n");
    dir.Write("english_za.lang", "WEIGHED_AT=Gewogen\r\nFISH=\r\nLEN=\r\nLEN=cm\r\nMine=Own\r\n");
    {
        TcvxTranslate translator(Dir(), shipped.Path().string());
        struct Case {
            const char *phrase, *expected, *why;
        } cases[] = {
            {"WEIGHED_AT", "Gewogen", "the operator's translation stays"},
            {"FISH", "Fish", "an empty learned line gets the caption"},
            {"TEAM", "Team", "a phrase not learned yet gets the caption"},
            {"Mine", "Own", "other lines stay"},
            {"BLANK", "BLANK", "a blank caption is none"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(translator.Translate(c.phrase, "english_za"), c.expected) << c.why;
        EXPECT_EQ(translator.Translate("TEAM", "AFRIKAANS"), "TEAM") << "only its own language";
    }
    // A phrase with a translated line among blank ones keeps all of them.
    EXPECT_EQ(File("ENGLISH_ZA.lang"), "BLANK=\r\nFISH=Fish\r\nLEN=\r\nLEN=cm\r\nMine=Own\r\n"
                                       "TEAM=Team\r\nWEIGHED_AT=Gewogen\r\n");
    // The shipped file is only read and is never rewritten.
    EXPECT_EQ(shipped.Read("ENGLISH_ZA.lang").substr(0, 22), "WEIGHED_AT=Weighed at\n");
}

// Refresh rereads the hand-edited file and takes its new translation. It also keeps 'Angler',
// learned in memory but missing from the edited file, and writes both back sorted.
TEST_F(TranslateTest, RefreshKeepsHandEditsAndLearnedPhrases) {
    dir.Write("DUTCH.lang", "Fish=Vis\r\nTeam=\r\n");
    TcvxTranslate translator(Dir());
    EXPECT_EQ(translator.Translate("Angler", "dutch"), "Angler");
    HandEdit("DUTCH.lang", "Fish=Vis\r\nTeam=Ploeg\r\n");
    translator.Refresh();
    EXPECT_EQ(translator.Translate("Team", "dutch"), "Ploeg");
    EXPECT_EQ(translator.Translate("Angler", "dutch"), "Angler");
    EXPECT_EQ(File("DUTCH.lang"), "Angler=\r\nFish=Vis\r\nTeam=Ploeg\r\n");
}

// A language created only by asking for its index is still written at Refresh, with no phrases in
// it.
TEST_F(TranslateTest, RefreshWritesLanguagesMadeInMemory) {
    TcvxTranslate translator(Dir());
    translator.LanguageIndex("Xhosa");
    translator.Refresh();
    EXPECT_TRUE(fs::exists(dir.Path() / "XHOSA.lang"));
}

// With a directory at the file's path, the save fails and the directory stays. The language is
// still treated as changed, so the next SaveChanged writes it once the path is free.
TEST_F(TranslateTest, FailedWriteIsRetriedAtTheNextSave) {
    TcvxTranslate translator(Dir());
    translator.Translate("Weight", "Greek");
    // A directory in the way makes the write fail.
    fs::create_directory(dir.Path() / "GREEK.lang");
    translator.SaveChanged();
    EXPECT_TRUE(fs::is_directory(dir.Path() / "GREEK.lang"));
    fs::remove(dir.Path() / "GREEK.lang");
    translator.SaveChanged();
    EXPECT_EQ(File("GREEK.lang"), "Weight=\r\n");
}

// SetTranslation changes only a phrase the language already has, and returns false for any other.
// Each line-break character in the new text becomes a blank, so 'X=y' cannot become a line of its
// own.
TEST_F(TranslateTest, SetTranslationReplacesKnownPhrasesOnly) {
    dir.Write("SPANISH.lang", "Fish=\r\n");
    TcvxTranslate translator(Dir());
    EXPECT_TRUE(translator.SetTranslation("spanish", "Fish", "Pez\r\nX=y"));
    EXPECT_FALSE(translator.SetTranslation("spanish", "Bird", "Ave"));
    EXPECT_EQ(translator.Translate("Fish", "Spanish"), "Pez  X=y");
    EXPECT_TRUE(translator.SaveLanguage("Spanish"));
    EXPECT_EQ(File("SPANISH.lang"), "Fish=Pez  X=y\r\n");
}

// Pages are translated on many threads while the periodic refresh reads and writes the files.
TEST_F(TranslateTest, ConcurrentTranslationAndRefreshLoseNothing) {
    constexpr int threadCount = 4;
    constexpr int phrasesPerThread = 200;
    dir.Write("PORTUGUESE.lang", "Fish=Peixe\r\n");
    TcvxTranslate translator(Dir());
    std::atomic<bool> wrongTranslation{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < phrasesPerThread; ++i) {
                std::string phrase = "phrase " + std::to_string(t) + "-" + std::to_string(i);
                // A busy translator answers without learning; keep asking until it learns.
                while (!translator.TryTranslate(phrase, "portuguese"))
                    std::this_thread::yield();
                // Either the translation or the phrase itself is accepted here; any other text
                // fails the test.
                std::string page = translator.TranslateText("<tl>Fish</tl>", "Portuguese");
                if (page != "Peixe" && page != "Fish") wrongTranslation = true;
            }
        });
    }
    for (int round = 0; round < 50; ++round) {
        // Every tenth round appends a line by hand, so Refresh has to merge file edits with the
        // phrases the threads are learning at the same time.
        if (round % 10 == 0)
            HandEdit("PORTUGUESE.lang", File("PORTUGUESE.lang") + "Boat=Barco\r\n");
        translator.Refresh();
    }
    for (auto& thread : threads)
        thread.join();
    // A last Refresh after the threads finish writes everything they learned, which the loop below
    // checks line by line.
    translator.Refresh();
    EXPECT_FALSE(wrongTranslation);
    std::string saved = File("PORTUGUESE.lang");
    for (int t = 0; t < threadCount; ++t)
        for (int i = 0; i < phrasesPerThread; ++i) {
            std::string line = "phrase " + std::to_string(t) + "-" + std::to_string(i) + "=\r\n";
            ASSERT_NE(saved.find(line), std::string::npos) << line;
        }
    EXPECT_NE(saved.find("Boat=Barco\r\n"), std::string::npos);
    EXPECT_EQ(translator.Translate("Fish", "portuguese"), "Peixe");
}

// Language and term-set names come from cookies and imported archives; they become file names.
TEST(SharedTranslators, OnlyPlainNamesBecomeLanguagesOrFiles) {
    testkit::TempDir base;
    // '<B>X.lang' sits on disk, but its name is not plain, so it is never loaded as a language.
    base.Write("lingo/BOATS.lang", "Team=Boat\r\n");
    base.Write("lingo/<B>X.lang", "Team=planted\r\n");
    CreateSharedTranslators(base.Path().string());
    TcvxTranslate& terms = *TermSetTranslator();
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {
        {"BOATS", true},
        {"Kayak_2-B", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", true}, // 32
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", false},
        {"../../PWNED", false},
        {"..", false},
        {"A/B", false},
        {"A\\B", false},
        {"<B>X", false},
        {"X Y", false},
        {"X\r\nY", false},
        {"", false},
    };
    // Each name is both translated and asked for its index. A plain name gets a language with an
    // index of zero or more. Any other name gets a negative index, leaves the markers untouched
    // and is never added.
    for (const auto& c : cases) {
        EXPECT_EQ(IsPlainName(c.name), c.plain) << c.name;
        std::string marked = terms.TranslateMarked("<tl>Team</tl>", c.name);
        EXPECT_EQ(terms.LanguageIndex(c.name) >= 0, c.plain) << c.name;
        if (!c.plain) {
            EXPECT_EQ(marked, "<tl>Team</tl>") << c.name;
            EXPECT_FALSE(terms.HasLanguage(c.name)) << c.name;
        }
    }
    EXPECT_EQ(terms.TranslateMarked("<tl>Team</tl>", "boats"), "<tl>Boat</tl>");
    // Refresh writes languages under plain upper-case names only, so the files are the two on disk
    // plus the two plain names made here, and nothing appears outside the base.
    terms.Refresh();
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(base.Path()))
        if (entry.is_regular_file()) files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"<B>X.lang", "BOATS.lang", "KAYAK_2-B.lang",
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345.lang"}));
    EXPECT_FALSE(fs::exists(base.Path().parent_path() / "PWNED.lang"));
    FreeSharedTranslators();
}

// CreateSharedTranslators builds the language translator over 'lang', creating that directory and
// taking captions from 'html/lang', and the term-set translator over 'lingo'.
// FreeSharedTranslators saves the learned phrase and leaves LanguageTranslator returning null.
TEST(SharedTranslators, LiveInLangAndLingo) {
    testkit::TempDir base;
    base.Write("lingo/BASS.lang", "Fish=Bass\r\n");
    base.Write("html/lang/ENGLISH_ZA.lang", "TEAM=Team\n");
    CreateSharedTranslators(base.Path().string());
    ASSERT_NE(LanguageTranslator(), nullptr);
    ASSERT_NE(TermSetTranslator(), nullptr);
    EXPECT_TRUE(fs::is_directory(base.Path() / "lang"));
    EXPECT_EQ(TermSetTranslator()->TranslateMarked("<tl>Fish</tl>", "bass"), "<tl>Bass</tl>");
    LanguageTranslator()->Translate("Fish", "ENGLISH_ZA");
    FreeSharedTranslators();
    EXPECT_EQ(LanguageTranslator(), nullptr);
    EXPECT_EQ(base.Read("lang/ENGLISH_ZA.lang"), "Fish=\r\nTEAM=Team\r\n")
        << "the shipped captions join the learned file";
}

} // namespace
} // namespace ws
