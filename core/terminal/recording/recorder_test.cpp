#include "terminal/recording/recorder.h"

#include <gmock/gmock.h>

#include "base/json.h"
#include "base/text.h"
#include "base/uuid.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "terminal/recording/library.h"
#include "terminal/recording/redacted_stream.h"
#include "terminal/recording/secret_prompt.h"

namespace tessaron {
namespace {

using testing::ElementsAre;

class Recording : public testing::Test {
protected:
    void TearDown() override { std::ignore = platform::remove_tree(folder); }

    /// Each event as its code followed by its text.
    std::vector<std::string> events_of(const std::string& name) const {
        const std::string text = read_session_recording(folder, name).value();
        std::vector<std::string> events;
        for (const std::string_view line : split_lines(text)) {
            const json::Value event = json::parse(line).value();
            if (!event.is_array()) continue;
            events.push_back(fmt::format("{} {}", *json::as_text(event.at(1)), *json::as_text(event.at(2))));
        }
        return events;
    }

    const Path folder = platform::temporary_folder() / ("tessaron-recordings-" + new_uuid());
};

TEST_F(Recording, KeepsCharactersWholeAndSecretsOut) {
    Recorder recorder(folder);
    const std::string name = recorder.start_recording("p", "t", {80, 24}).value();
    for (const auto* bytes : {"a\xE4\xB8", "\xAD\xFF", "password=hunter2", "\xE4"}) recorder.record_output("p", bytes);
    recorder.record_resize("p", {10, 2});
    EXPECT_EQ(recorder.stop_recording("p"), name);
    EXPECT_EQ(recorder.stop_recording("p"), std::nullopt);
    EXPECT_THAT(events_of(name), ElementsAre("o a中\uFFFDpassword=[REDACTED]", "r 20x5", "o \uFFFD"));
}

TEST_F(Recording, StopsBeforeTheLineThatWouldCrossTheCap) {
    Recorder recorder(folder, 300);
    const std::string name = recorder.start_recording("p", "t", {80, 24}).value();
    for (const std::string& text : {std::string("fits\n"), std::string(300, '.') + "\n", std::string("late\n")}) {
        recorder.record_output("p", text);
    }
    EXPECT_THAT(events_of(name), ElementsAre("o fits\n"));
}

TEST_F(Recording, KnowsOfAPromptThatCameBeforeItsStart) {
    Recorder recorder(folder);
    recorder.record_output("p", "Password: ");
    const std::string name = recorder.start_recording("p", "t", {80, 24}).value();
    for (const auto* typed : {"s", "3\r", "ls\r"}) recorder.record_input("p", typed);
    EXPECT_THAT(events_of(name), ElementsAre("i ls\r"));
}

// A prompt that echoes what is typed no longer ends its line as a prompt does once the first key is echoed; what was
// typed at it stays out of the input, and its echo out of the output, however late the echo comes.
TEST_F(Recording, KeepsOutAnAnswerThatThePromptEchoes) {
    const std::string key = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYzEXAMPLEKEY";
    Recorder recorder(folder);
    const std::string name = recorder.start_recording("p", "t", {80, 24}).value();
    recorder.record_output("p", "$ aws configure\r\nAWS Secret Access Key [None]: ");
    for (const char typed : key + "\r") {
        recorder.record_input("p", {&typed, 1});
        recorder.record_output("p", typed == '\r' ? "\r\n" : std::string(1, typed));
    }
    // A code pasted whole, whose echo comes after Enter.
    recorder.record_output("p", "Verification code: ");
    recorder.record_input("p", "493817\r");
    recorder.record_output("p", "493817\r\nok\r\n$ ");
    recorder.record_input("p", "ls\r");
    recorder.stop_recording("p");
    std::string recorded;
    for (const std::string& event : events_of(name)) recorded += event + "\n";
    EXPECT_FALSE(recorded.contains("wJalrXUtnFEMI")) << recorded;
    EXPECT_FALSE(recorded.contains("EXAMPLEKEY")) << recorded;
    EXPECT_FALSE(recorded.contains("493817")) << recorded;
    EXPECT_TRUE(recorded.contains("AWS Secret Access Key [None]: ")) << recorded;
    EXPECT_TRUE(recorded.contains("i ls\r")) << recorded;
}

// A secret that arrives in pieces, typed a key at a time, echoed a character at a time or read in two parts, is
// redacted as the text that the pieces form.
TEST_F(Recording, RedactsTheJoinedStreamsNotThePieces) {
    const std::string token = "ghp_" + std::string(36, 'a');
    const std::string line = "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW";
    Recorder recorder(folder);
    const std::string name = recorder.start_recording("p", "t", {80, 24}).value();
    for (const char key : std::string("export API_TOKEN=") + token + "\r") {
        recorder.record_input("p", {&key, 1});
        recorder.record_output("p", key == '\r' ? "\r\n" : std::string(1, key));
    }
    for (const std::string& piece :
         {std::string("$ cat k\r\n-----BEGIN OPENSSH PRI"), "VATE KEY-----\r\n" + line + "\r\n", line + "\r\n",
          std::string("AAAA\r\n-----END OPENSSH PRIVATE KEY-----\r\n$ "),
          // What `grep --color` marks parts the name from its value, and the codes from another match stay.
          std::string("grep -r PASS .\r\n./.env:DB_\x1b[01;31m\x1b[KPASS"), std::string("\x1b[m\x1b[KWORD=hunter2\r\n"),
          std::string("./notes:\x1b[01;31m\x1b[KPASS\x1b[m\x1b[K rotates\r\n$ ")}) {
        recorder.record_output("p", piece);
    }
    recorder.stop_recording("p");
    EXPECT_THAT(events_of(name),
                ElementsAre("i export API_TOKEN=[REDACTED_GH_TOKEN]\r", "o export API_TOKEN=[REDACTED_GH_TOKEN]\r\n",
                            "o $ cat k\r\n", "o [REDACTED_PRIVATE_KEY]\r\n", "o $ grep -r PASS .\r\n",
                            "o ./.env:DB_PASSWORD=[REDACTED_SECRET]\r\n",
                            "o ./notes:\x1b[01;31m\x1b[KPASS\x1b[m\x1b[K rotates\r\n", "o $ "));
}

// A name on one line whose value comes on the next, read in another piece: a list's variable, YAML's block value,
// an element's text and a command line that a backslash goes on with.
TEST_F(Recording, HoldsANameForTheValueOnItsNextLine) {
    Recorder recorder(folder);
    const std::string name = recorder.start_recording("p", "t", {80, 24}).value();
    for (const std::string_view piece :
         {"$ cat app.yaml\r\nenv:\r\n  - name: DB_PASSWORD\r\n", "    value: hunter2a\r\n  - name: MODE\r\n",
          "    value: fast\r\ndb:\r\n  password: |\r\n", "    hunter2b\r\n<password>\r\n",
          "hunter2c\r\n</password>\r\n", "mysql --password \\\r\n", "hunter2d app\r\n$ "}) {
        recorder.record_output("p", piece);
    }
    recorder.stop_recording("p");
    std::string recorded;
    for (const std::string& event : events_of(name)) recorded += event;
    for (const std::string_view secret : {"hunter2a", "hunter2b", "hunter2d"})
        EXPECT_FALSE(recorded.contains(secret)) << secret << ": " << recorded;
    EXPECT_TRUE(recorded.contains("value: fast")) << recorded;
}

// A key of PuTTY's form whose private lines come after their count, in a piece of their own.
TEST_F(Recording, HoldsTheCountOfPrivateLinesWithTheLines) {
    Recorder recorder(folder);
    const std::string name = recorder.start_recording("p", "t", {80, 24}).value();
    for (const std::string_view piece :
         {"$ cat k.ppk\r\nPublic-Lines: 1\r\nAAAAC3NzaC1lZDI1NTE5AAAAIDmVhXHBzpWcmLNHu7R6nwFgh9R6+yBq\r\n"
          "Private-Lines: 1\r\n",
          "AAAAIBY0h3Vu9GVyMmFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6\r\n", "Private-MAC: 8d3f\r\n$ "}) {
        recorder.record_output("p", piece);
    }
    recorder.stop_recording("p");
    std::string recorded;
    for (const std::string& event : events_of(name)) recorded += event;
    EXPECT_FALSE(recorded.contains("AAAAIBY0h3Vu9GVy")) << recorded;
    EXPECT_TRUE(recorded.contains("Private-MAC: 8d3f")) << recorded;
}

TEST(RedactedInput, ReadsTheLineThatTheKeysLeave) {
    RedactedInput input;
    std::string written;
    for (const char key : "echo ghp_" + std::string(18, 'a') + "x\x7f" + std::string(18, 'a') + "\r")
        written += input.feed({&key, 1});
    EXPECT_EQ(written, "echo [REDACTED_GH_TOKEN]\r");
    EXPECT_EQ(input.feed("ls -l"), "");
    EXPECT_EQ(input.finish(), "ls -l");
}

// The keys that line editors share rub out and move as they do there; a line whose keys bring in what is not in
// them, as history and completion do, is not shown at all.
TEST(RedactedInput, FollowsTheEditingKeysOrShowsNothing) {
    const std::string token = "ghp_" + std::string(36, 'a');
    const std::vector<std::pair<std::string, std::string>> cases{
        {"ls\x15"
         "echo " +
             token + "\r",
         "echo [REDACTED_GH_TOKEN]\r"},
        {"echo x\x17"
         "API_TOKEN=" +
             token + "\r",
         "echo API_TOKEN=[REDACTED_GH_TOKEN]\r"},
        {"mysql -p2\x1b[Dhunter\x1b[F\r", "mysql -p[REDACTED_SECRET]\r"},
        {"mysql -p2\x1bODhunter\x1bOF\r", "mysql -p[REDACTED_SECRET]\r"},
        {"-phunter2\x01mysql \r", "mysql -p[REDACTED_SECRET]\r"},
        {"-phunter2\x1b[Hmysql \x05 db\r", "mysql -p[REDACTED_SECRET] db\r"},
        {"-phunter2\x1b[1~mysql \x1b[4~\r", "mysql -p[REDACTED_SECRET]\r"},
        {"mysql -phuntex\br2\r", "mysql -p[REDACTED_SECRET]\r"},
        {"mysql -phunterX2\x1b[D\x1b[D\x1b[3~\r", "mysql -p[REDACTED_SECRET]\r"},
        {"mysql -phunter2 db\x1b[1;5D\x1b[1;5D\x0b\r", "mysql \r"},
        {"\x1b[200~echo " + token + "\x1b[201~\r", "echo [REDACTED_GH_TOKEN]\r"},
        {"git status\x1b[D\x1b[C\r", "git status\r"},
        {"mysql -phun\x1b[Ater2\r", "[REDACTED_UNREADABLE_INPUT]\r"},
        {"cat ~/.ss\th/id\r", "[REDACTED_UNREADABLE_INPUT]\r"},
        {"\x12hunter\r", "[REDACTED_UNREADABLE_INPUT]\r"},
        {"ls\x1b[Z\x03", "[REDACTED_UNREADABLE_INPUT]\x03"},
        // zsh's vi mode, emacs's transposing and yanking, and rubbing out where marks combine with a letter.
        {"mysql -phuntex\x1bxar2\r", "[REDACTED_UNREADABLE_INPUT]\r"},
        {"mysql -phunetr2\x02\x02\x14\r", "[REDACTED_UNREADABLE_INPUT]\r"},
        {"mysql -pe\xcc\x81x\x7fhunter2\r", "[REDACTED_UNREADABLE_INPUT]\r"},
        {"mysql -p\xe5\xaf\x86x\x7fhunter2\r", "mysql -p[REDACTED_SECRET]\r"},
    };
    for (const auto& [keys, expected] : cases) {
        RedactedInput input;
        std::string written;
        for (const char key : keys) written += input.feed({&key, 1});
        EXPECT_EQ(written, expected) << testing::PrintToString(keys);
    }
}

// A password that the program keeps is masked by its value, in the keys as in the echo, whatever its form.
TEST_F(Recording, MasksWhatTheProgramKeeps) {
    const auto saved = std::make_shared<const std::vector<Secret>>(std::vector<Secret>{"Tr0ub4dor&3", "pw"});
    Recorder recorder(folder, recording_size_limit, [&] { return saved; });
    const std::string name = recorder.start_recording("p", "t", {80, 24}).value();
    for (const char key : std::string("echo Tr0ub4dx\x7for&3 | su\r")) {
        recorder.record_input("p", {&key, 1});
        recorder.record_output("p", key == '\r' ? "\r\n" : key == '\x7f' ? "\b \b" : std::string(1, key));
    }
    recorder.record_output("p", "Tr0ub4d");
    recorder.record_output("p", "or&3\r\npw is short\r\n");
    recorder.stop_recording("p");
    EXPECT_THAT(events_of(name),
                ElementsAre("i echo [REDACTED_SAVED_SECRET] | su\r", "o echo [REDACTED_SAVED_SECRET] | su\r\n",
                            "o [REDACTED_SAVED_SECRET]\r\npw is short\r\n"));
}

TEST_F(Recording, KeepsNoAnswerToAPromptForASecret) {
    for (const char* prompt : {"Enter PIN: ", "API token: ", "Verification code: ", "Passwd: ", "OTP code:"}) {
        Recorder recorder(folder);
        const std::string name = recorder.start_recording("p", "t", {80, 24}).value();
        recorder.record_output("p", prompt);
        for (const auto* typed : {"4", "2\r", "ls\r"}) recorder.record_input("p", typed);
        recorder.stop_recording("p");
        EXPECT_THAT(events_of(name), ElementsAre("i ls\r", "o " + std::string(prompt))) << prompt;
    }
}

TEST_F(Recording, EveryTitleGivesANameThatTheLibraryTakes) {
    Recorder recorder(folder);
    const std::pair<const char*, const char*> cases[] = {
        {"db/prod 01", "db_prod_01"}, {"", "session"}, {"生产", "__"}, {"a..b", "a\\._b"}, {"...", "\\._\\."}};
    for (const auto& [title, start] : cases) {
        const std::string name = recorder.start_recording("p", title, {}).value();
        EXPECT_THAT(name, testing::MatchesRegex(std::string(start) + "_[0-9]{8}-[0-9]{6}_[0-9a-f]{6}\\.cast"));
        EXPECT_TRUE(read_session_recording(folder, name));
        EXPECT_TRUE(delete_session_recording(folder, name));
    }
    EXPECT_TRUE(list_session_recordings(folder)->empty());
}

TEST(SecretPrompts, AreToldFromOtherOutput) {
    const std::pair<const char*, bool> cases[] = {
        {"[sudo] password for ann: ", true},
        {"motd\r\nEnter passphrase for key '/home/ann/.ssh/id': ", true},
        {"\x1B[1mPassword:\x1B[0m ***\b \b", true},
        {"Enter PEM pass phrase:\r\n", true},
        {"[sudo] ann 的密码：", true},
        {"\xC3\xDC\xC2\xEB\xA3\xBA", true},
        {"Password: \r\nann@host:~$ ", false},
        {"ann@password-vault:~$ ", false},
        {"password changed\r\nlogin: ", false},
        {"Enter PIN for 'PIV Card': ", true},
        {"Mapping: ", false},
        {"Postcode: ", false},
        // Localised prompts, and sudo's in any words.
        {"[sudo] contraseña para ann: ", true},
        {"[sudo] пароль для ann: ", true},
        {"Пароль: ", true},
        {"[sudo] ann のパスワード: ", true},
        {"Senha: ", true},
        {"[sudo] Bitte geben Sie Ihr Kennwort ein: ", true},
        {"Kennwort wurde geändert\r\nann@host:~$ ", false},
    };
    for (const auto& [output, open] : cases) {
        SecretPrompt prompt;
        for (const char byte : std::string_view(output)) prompt.saw_output({&byte, 1});
        EXPECT_EQ(prompt.is_open(), open) << output;
    }
}

}  // namespace
}  // namespace tessaron
