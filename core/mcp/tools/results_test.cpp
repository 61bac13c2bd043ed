/*
 * Checks how coded errors are worded and how oversized tool values are shrunk. The error tests
 * compare whole catalogue entries or just their beginnings and ends, so advice can follow the part
 * that is pinned. The fitting test changes a value in place, then measures the reply that
 * `tool_success` builds from it, because the limit holds for the written reply and not for the
 * value.
 */
#include "mcp/tools/results.h"

#include <gmock/gmock.h>

#include "base/product.h"
#include "base/record.h"
#include "mcp/catalog.h"

namespace tessaron::mcp {
namespace {

TEST(CodedErrors, TheHintStandsAloneWithoutADetail) {
    const std::pair<std::pair<std::string_view, std::string_view>, std::string> cases[] = {
        // No detail: the hint alone, with no empty sentence before it, whether or not it has a placeholder.
        {{"OUTPUT_TRUNCATED", ""}, "[OUTPUT_TRUNCATED] Output exceeded the safe display limit and was truncated."},
        {{"POLICY_DENIED", ""}, "[POLICY_DENIED] Blocked by Tessaron security policy (). Do not retry"},
        {{"EXEC_DISABLED", "off"}, "[EXEC_DISABLED] off. Next step: Command execution is disabled"},
        {{"HOST_NOT_FOUND", "web {id}"}, "[HOST_NOT_FOUND] Saved host 'web {id}' was not found."},
        // A code that the catalogue does not know keeps the detail alone.
        {{"NO_SUCH_CODE", "what happened"}, "[NO_SUCH_CODE] what happened"},
    };
    for (const auto& [given, expected] : cases) {
        // Only the start is compared, so catalogue text after it may change. A detail is either
        // put into the hint's placeholder, as 'web {id}' is, or set before "Next step:", as "off"
        // is. The braces in 'web {id}' must come out as they went in: a detail is never read as a
        // template itself.
        EXPECT_THAT(format_coded_error(given.first, given.second), testing::StartsWith(expected)) << given.first;
    }
}

TEST(CodedErrors, TheCatalogueNamesTheProductsAddresses) {
    EXPECT_EQ(catalog_server().at("homepage").as_string(), product::website_url);
    EXPECT_EQ(catalog_server().at("docsBaseUrl").as_string(), product::docs_base_url);
    EXPECT_THAT(std::string(catalog_common_error("TESSARON_DESKTOP_NOT_RUNNING").value()),
                testing::EndsWith(fmt::format("(download: {}).", product::website_url)));
}

}  // namespace
}  // namespace tessaron::mcp

namespace tessaron::mcp {
namespace {

TEST(FittingResults, CutsTheLargestPiecesUntilTheReplyFits) {
    constexpr size_t budget = 64 << 10;
    json::Array many_entries;
    // Each entry takes only 13 to 16 bytes as compact JSON, so no text here is worth cutting and
    // the list itself must get shorter. One compact copy is already about 84,000 bytes, over the
    // budget of 65,536.
    for (int index = 0; index < 5000; ++index)
        many_entries.push_back(json::Object{{"name", fmt::format("f{}", index)}});
    // The reverse case: two entries, with nearly all the size in one text of 300,000 characters.
    json::Array one_big_entry{json::Object{{"name", std::string(300'000, 'x')}}, json::Object{{"name", "small"}}};
    const struct {
        std::string_view name;
        json::Value value;
    } cases[] = {
        {"plain output", json::Object{{"exitCode", 0}, {"stdout", std::string(1 << 20, 'a')}, {"stderr", "oops"}}},
        // Escaping makes each of these bytes six, and twelve in the text copy.
        {"control bytes", json::Object{{"stdout", std::string(200'000, '\x01')}}},
        {"a long listing", json::Object{{"count", 5000}, {"entries", many_entries}}},
        {"a long text inside a short list", json::Object{{"entries", one_big_entry}}},
    };
    for (const auto& [name, original] : cases) {
        SCOPED_TRACE(name);
        // `fit_tool_value` cuts in place, and the cases are const, so each works on a copy.
        json::Value value = original;
        EXPECT_TRUE(fit_tool_value(value, budget));
        // The reply holds the value twice, as pretty text and as it is, so a value that fits by
        // itself may still be too large here.
        EXPECT_LE(json::to_text(tool_success(value)).size(), budget);
        // What was small is kept, and the cut is worth the room it frees.
        EXPECT_GT(json::to_text(tool_success(value)).size(), budget / 4);
        // `if_contains` gives null for a missing key, so the listing cases pass over both stream
        // checks.
        if (const json::Value* err = value.as_object().if_contains("stderr")) EXPECT_EQ(*err, "oops");
        if (const json::Value* out = value.as_object().if_contains("stdout")) {
            EXPECT_TRUE(out->as_string().ends_with("[output truncated to fit the reply limit]"));
        }
    }
    // Both streams huge: each keeps its start.
    json::Value both = json::Object{{"stdout", "first out\n" + std::string(10 << 20, 'o')},
                                    {"stderr", "first error\n" + std::string(10 << 20, 'e')}};
    EXPECT_TRUE(fit_tool_value(both, budget));
    EXPECT_LE(json::to_text(tool_success(both)).size(), budget);
    for (const auto& [stream, start] : {std::pair("stdout", "first out\n"), std::pair("stderr", "first error\n")}) {
        const std::string_view kept = both.at(stream).as_string();
        EXPECT_TRUE(kept.starts_with(start)) << stream;
        // At least 8,192 bytes of each stream must survive, so one stream cannot use up the room
        // of the other.
        EXPECT_GT(kept.size(), budget / 8) << stream;
    }

    json::Value small = json::Object{{"stdout", "hello"}};
    // A value that fits gives false and stays equal to what it was, with no note added.
    EXPECT_FALSE(fit_tool_value(small, budget));
    EXPECT_EQ(small, (json::Object{{"stdout", "hello"}}));
}

}  // namespace
}  // namespace tessaron::mcp
