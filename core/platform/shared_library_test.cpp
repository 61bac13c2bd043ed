/*
 * Loads a library that the system itself provides and looks up one name it exports and one it
 * doesn't, then checks the error for names that can't be found.
 */
#include "platform/shared_library.h"

#include <gmock/gmock.h>

namespace tessaron::platform {
namespace {

#ifdef _WIN32
constexpr const char* system_library = "kernel32.dll";
constexpr const char* its_function = "GetTickCount";
#else
constexpr const char* system_library = "libc.so.6";
constexpr const char* its_function = "strlen";
#endif

TEST(SharedLibrary, LoadsTheFirstNameFoundAndFindsWhatItExports) {
    // The missing name comes first, so loading succeeds only if a failure moves on to the next
    // name.
    const auto library = SharedLibrary::load({"tessaron-missing-library-1", system_library});
    // An assertion that stops the test, because the lines below dereference the result.
    ASSERT_TRUE(library) << library.error();
    EXPECT_NE(library->find(its_function), nullptr);
    EXPECT_EQ(library->find("tessaron_no_such_function"), nullptr);
}

TEST(SharedLibrary, NamesEveryLibraryThatCouldNotBeLoaded) {
    const auto library = SharedLibrary::load({"tessaron-missing-library-1", "tessaron-missing-library-2"});
    ASSERT_FALSE(library);
    EXPECT_THAT(library.error(), ::testing::HasSubstr("tessaron-missing-library-1"));
    EXPECT_THAT(library.error(), ::testing::HasSubstr("tessaron-missing-library-2"));
}

}  // namespace
}  // namespace tessaron::platform
