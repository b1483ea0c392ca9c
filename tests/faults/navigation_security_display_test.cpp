#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/unique_fd.hpp"
#include "fixture/shell_harness.hpp"
#include "fixture/test_context.hpp"
#include "shell/application.hpp"
#include "support/recording_opener.hpp"

namespace velmoria::testing {
namespace {

using nlohmann::json;

// A loopback listener that only counts who connects: a page of another origin on this port.
class ForeignOrigin {
 public:
  ForeignOrigin() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(fd_.get(), 16);
    getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Requests that arrived. WebKit may open a connection ahead of its navigation decision; what
  // matters is that nothing is asked for over it.
  std::vector<std::string> requests() const {
    std::vector<std::string> received;
    for (UniqueFd client; (client = UniqueFd(accept(fd_.get(), nullptr, nullptr))).valid();) {
      pollfd ready{client.get(), POLLIN, 0};
      char buffer[2048];
      if (poll(&ready, 1, 500) != 1) continue;
      const ssize_t got = recv(client.get(), buffer, sizeof(buffer), 0);
      if (got > 0) received.emplace_back(buffer, static_cast<std::size_t>(got));
    }
    return received;
  }

 private:
  UniqueFd fd_;
  std::uint16_t port_ = 0;
};

TEST(NavigationSecurity, TheMainViewNeverLeavesItsOriginAndLinksGoToTheBrowser) {
  use_test_display();
  const RecordingOpener opener;
  const ForeignOrigin foreign;
  PageHarness harness;
  const AssetFixture assets(AssetFiles{{"/index.html", page_with_script(R"JS(
(async () => {
  // A script sending the view elsewhere, a link to another origin, a file link, a new window.
  location.href = ")JS" + foreign.url("/scripted") + R"JS(";
  await sleep(300);
  const link = (href) => {
    const a = document.createElement("a");
    a.href = href;
    document.body.append(a);
    a.click();
  };
  link(")JS" + foreign.url("/clicked") + R"JS(");
  await sleep(300);
  link("file:///etc/passwd");
  window.open("file:///etc/hostname");
  await sleep(300);
  await report({ origin: location.origin, path: location.pathname });
  await finish();
})();
)JS")}});
  auto app = ApplicationBuilder().invoke_handler(harness.handler()).build(test_context(assets));
  ASSERT_TRUE(app) << app.error();
  EXPECT_EQ(harness.run(*app), 0);

  ASSERT_EQ(harness.reports.size(), 1u);
  EXPECT_EQ(harness.reports[0], json({{"origin", "app://localhost"}, {"path", "/index.html"}}));
  EXPECT_EQ(foreign.requests(), std::vector<std::string>{});
  // Only the clicked web link was handed to the desktop's browser, as one argument.
  EXPECT_EQ(opener.recorded(2), "1\n" + foreign.url("/clicked") + "\n");
}

}  // namespace
}  // namespace velmoria::testing
