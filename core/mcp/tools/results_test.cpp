#include "mcp/tools/results.h"

#include <gmock/gmock.h>

#include "base/product.h"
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
