#include "base/paths.h"

#include <gmock/gmock.h>

namespace tessaron {
namespace {

TEST(ForeignPaths, TakesOnlyLocalFilesOfThisMachine) {
    struct Case {
        std::string_view path;
        std::string_view refusal;  ///< empty where the path is taken
    };
    for (const auto& [path, refusal] : std::initializer_list<Case>{
             {"/home/me/.ssh/id_ed25519", ""},
             {"~/.ssh/id", ""},
             {R"(~\.ssh\id)", ""},
             {"~", ""},
             {R"(C:\Users\me\.ssh\id_rsa)", ""},
             {"c:/keys/id", ""},
             {R"(\\?\C:\keys\id)", ""},
             {"", ""},
             {R"(\\fileserver\share\key)", "网络共享"},
             {"//fileserver/share/key", "网络共享"},
             {R"(\/fileserver/share\key)", "网络共享"},
             {R"(\\?\UNC\fileserver\share\key)", "网络共享"},
             {R"(\\?\unc\fileserver\share\key)", "网络共享"},
             {R"(  \\fileserver\share)", "网络共享"},
             {R"(\\.\pipe\agent)", "设备命名空间"},
             {"//./PhysicalDrive0", "设备命名空间"},
             {R"(\\?\GLOBALROOT\Device\X)", "设备命名空间"},
             {R"(\??\C:\key)", "设备命名空间"},
             {"/dev/zero", "设备"},
             {"/./dev//zero", "设备"},
             {"//dev/zero", "网络共享"},
             {"/home/me/../../dev/zero", "上级目录"},
             {R"(C:\keys\..\..\x)", "上级目录"},
             {"/proc/self/fd/0", "设备"},
             {R"(C:\keys\CON)", "设备"},
             {R"(C:\keys\nul.pem)", "设备"},
             {"/keys/COM1 .txt", "设备"},
             {"~root/.ssh/id_rsa", "其他用户"},
             {"~other", "其他用户"},
             {"file:///etc/key", "网址"},
             {"FILE:/etc/key", "网址"},
             {"smb://fileserver/share/key", "网址"},
             {"http://203.0.113.9/key", "网址"},
             {R"(C:\keys\id:stream)", "冒号"},
             {"C:keys", "相对路径"},
             {"id_rsa", "相对路径"},
             {"../.ssh/id", "上级目录"},
             {"keys/id", "相对路径"},
             {"_ProfileDir_\\.ssh\\id", "相对路径"},
             {"../.ssh/id", "上级目录"},
             {"keys/id", "相对路径"},
             {"/keys/id\nHost evil", "控制字符"},
         }) {
        const auto refused = foreign_path_refusal(path);
        if (refusal.empty()) {
            EXPECT_EQ(refused, std::nullopt) << path;
        } else {
            EXPECT_THAT(std::string(refused.value_or("taken")), testing::HasSubstr(refusal)) << path;
        }
    }
}

}  // namespace
}  // namespace tessaron
