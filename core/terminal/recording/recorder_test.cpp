#include "terminal/recording/recorder.h"

#include <gmock/gmock.h>

#include "base/json.h"
#include "base/text.h"
#include "base/uuid.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "terminal/recording/library.h"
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
    EXPECT_THAT(events_of(name),
                ElementsAre("o a", "o 中\uFFFD", testing::StartsWith("o password=[REDACTED"), "r 20x5", "o \uFFFD"));
}

TEST_F(Recording, StopsBeforeTheLineThatWouldCrossTheCap) {
    Recorder recorder(folder, 300);
    const std::string name = recorder.start_recording("p", "t", {80, 24}).value();
    for (const std::string& text : {std::string("fits"), std::string(300, '.'), std::string("late")}) {
        recorder.record_output("p", text);
    }
    EXPECT_THAT(events_of(name), ElementsAre("o fits"));
}

TEST_F(Recording, KnowsOfAPromptThatCameBeforeItsStart) {
    Recorder recorder(folder);
    recorder.record_output("p", "Password: ");
    const std::string name = recorder.start_recording("p", "t", {80, 24}).value();
    for (const auto* typed : {"s", "3\r", "ls\r"}) recorder.record_input("p", typed);
    EXPECT_THAT(events_of(name), ElementsAre("i ls\r"));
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
    };
    for (const auto& [output, open] : cases) {
        SecretPrompt prompt;
        for (const char byte : std::string_view(output)) prompt.saw_output({&byte, 1});
        EXPECT_EQ(prompt.is_open(), open) << output;
    }
}

}  // namespace
}  // namespace tessaron
