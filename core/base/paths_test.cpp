/*
 * Table tests that pin down which outside paths and serial port names are taken and, for paths,
 * the reason given. The first test compares the refusal with an expected fragment of its wording,
 * so rows also fix the order in which the path forms are tried. The second has one list of
 * accepted and one of refused devices and looks only at the outcome. Everything is judged from the
 * text, so no file or port has to exist.
 */
#include "base/paths.h"

#include <gmock/gmock.h>

namespace tessaron {
namespace {

// The first form that matches gives the refusal, so several rows depend on order. "//dev/zero"
// becomes \\dev\zero and counts as a share before its device name is looked at, while
// "/./dev//zero" loses its empty and "." parts and is a device. "/home/me/../../dev/zero" stops at
// ".." before the device check. COM10 is taken because a device name has just one digit after COM.
TEST(ForeignPaths, TakesOnlyLocalFilesOfThisMachine) {
    struct Case {
        std::string_view path;
        std::string_view refusal;  ///< empty where the path is taken
    };
    // A new row needs a fragment of the refusal that should come first, not of every one that
    // fits. "C:keys" gets past the colon check, which skips the drive's own colon, and is then
    // refused as relative.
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
             {R"(C:\keys\COM¹)", "设备"},
             {"/keys/lpt³.pem", "设备"},
             {"/keys/COM10", ""},
             {"/net/fileserver/export/key", "网络共享"},
             {"/./AFS/cell/key", "网络共享"},
             {"/home/me/net/key", ""},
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
        // An empty fragment stands for a taken path, so it is compared with nullopt; as a
        // substring it would match every refusal.
        if (refusal.empty()) {
            EXPECT_EQ(refused, std::nullopt) << path;
        } else {
            // A path that was wrongly taken turns into "taken", which holds none of the fragments,
            // so the row fails with a readable message.
            EXPECT_THAT(std::string(refused.value_or("taken")), testing::HasSubstr(refusal)) << path;
        }
    }
}

// Ports are matched by prefix and by what follows it, with no cleaning up of the path beyond
// trimmed blanks. That is why "/dev/./ttyS0" and "//dev/ttyS0" are refused although they may lead
// to the same device. Only the Windows names ignore case and the kind of slash.
TEST(ForeignPaths, TakesASerialPortOnlyByAPortsOwnName) {
    // The rows cover each port form. "/dev/ttymxc2" has a small letter after "tty", so the
    // capital-letter form rejects it and its own form, with digits alone, accepts it.
    for (const std::string_view port :
         {"COM3", "com12", R"(\\.\COM3)", "//./COM255", " /dev/ttyS0 ", "/dev/ttyUSB0", "/dev/ttyACM1", "/dev/ttyAMA0",
          "/dev/ttymxc2", "/dev/tty.usbserial-A50285BI", "/dev/cu.usbmodem1101", "/dev/rfcomm0",
          "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
          "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0"}) {
        EXPECT_EQ(foreign_serial_port_refusal(port), std::nullopt) << port;
    }
    // Shares, pipes and disks; consoles and pseudo-terminals, whose owner's typing the port would read; files.
    for (const std::string_view device : {R"(\\fileserver\share\COM3)",
                                          "//fileserver/COM3",
                                          R"(\\?\UNC\fileserver\COM3)",
                                          R"(\\.\pipe\agent)",
                                          R"(\\.\PhysicalDrive0)",
                                          R"(\\.\COM3\..\PhysicalDrive0)",
                                          "COM0",
                                          "COM3:",
                                          "COM¹",
                                          "/dev/tty",
                                          "/dev/tty1",
                                          "/dev/pts/3",
                                          "/dev/ptmx",
                                          "/dev/console",
                                          "/dev/ttys003",
                                          "/dev/ttyp0",
                                          "/dev/ttyS0/../pts/1",
                                          "/dev/serial/by-id/../../pts/1",
                                          "/dev/ttyS0\nHost",
                                          "/dev/./ttyS0",
                                          "//dev/ttyS0",
                                          "/home/me/.ssh/id_rsa",
                                          "/tmp/fifo",
                                          "ttyS0",
                                          ""}) {
        // Any refusal will do, as there is one text for all of them. "/dev/tty" fails on its empty
        // rest, "/dev/ttyS0/../pts/1" on the slash and "..", and COM0 on an explicit exception.
        EXPECT_NE(foreign_serial_port_refusal(device), std::nullopt) << device;
    }
}

}  // namespace
}  // namespace tessaron
