/*
 * Runs real pages in the application and checks what their calls to the native side get back. A
 * test puts a script into an asset, builds the application and runs it until the page ends it. The
 * page passes its findings to the report command, the harness collects them in order, and the
 * assertions read them after the run returns. A page that ends with finish gives status 0, while
 * the process plug-in's exit call gives the code it was passed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "fixture/shell_harness.hpp"
#include "fixture/test_context.hpp"
#include "shell/application.hpp"
#include "shell/plugins.hpp"
#include "support/temp_dir.hpp"

namespace velmoria {
namespace {

using nlohmann::json;
using testing::AssetFiles;
using testing::AssetFixture;
using testing::page_with_script;
using testing::PageHarness;

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::use_test_display(); }

  // Callers declare their assets before the application, so the assets are destroyed after it.
  Application build(const AssetFixture& assets, std::vector<WindowConfig> windows = {}) {
    auto app = ApplicationBuilder()
                   .invoke_handler(harness.handler())
                   // The real process plug-in: the page's exit code becomes run()'s status.
                   .plugin(process_plugin())
                   .build(testing::test_context(assets, std::move(windows)));
    EXPECT_TRUE(app) << (app ? "" : app.error());
    return *app;
  }

  // GoogleTest makes a new fixture object for each test, so reports and extra commands do not
  // carry over from one test to the next.
  PageHarness harness;
};

TEST_F(BridgeTest, PageCallsGetResultsAndTheExactErrorTexts) {
  // Each call is awaited before the next, so result i belongs to case i. The second half listens
  // for "ping", asks the native side to emit, and polls up to 100 times at 50 ms, about five
  // seconds, until two events have arrived. It unlistens before reporting them.
  const AssetFixture assets(AssetFiles{{"/index.html", page_with_script(R"JS(
(async () => {
  const cases = [
    ["echo", { a: 1, text: "é" }],
    ["echo", undefined],
    ["nope", {}],
    ["Get_Status", {}],
    ["fail", {}],
    ["plugin:updater|check", {}],
    ["plugin:window|set_size", { width: 10, height: 10 }],
    ["plugin:process|restart", {}],
    ["plugin:menu|new", {}],
    ["plugin:app|name", {}],
    ["plugin:app|version", {}],
    ["plugin:window|is_visible", {}],
    ["plugin:path|join", { paths: ["a", "b"] }],
    ["plugin:event|listen", { event: "bad name", target: { kind: "Any" }, handler: 1 }],
    ["plugin:event|listen", { target: { kind: "Any" }, handler: 1 }],
    ["plugin:event|listen", new Uint8Array([1, 2])],
  ];
  const results = [];
  for (const [cmd, args] of cases) results.push(await call(cmd, args));
  await report(results);

  const got = [];
  const unlisten = await shell.listen("ping", (e) => got.push([e.event, typeof e.id, e.payload]));
  await shell.invoke("emit_ping", {});
  for (let i = 0; i < 100 && got.length < 2; ++i) await sleep(50);
  unlisten();
  await report(got);
  await shell.invoke("plugin:process|exit", { code: 7 });
})();
)JS")}});
  // The page should see the first two events only. Emitting to a label that this page does not
  // have still succeeds, while a payload that is not JSON is refused.
  harness.extra["emit_ping"] = [](InvokeMessage& message, Application& app) {
    EXPECT_TRUE(app.emit("ping", R"({"n":1})"));
    EXPECT_TRUE(app.emit_to("main", "ping", "[2]"));
    EXPECT_TRUE(app.emit_to("elsewhere", "ping", "3"));
    EXPECT_FALSE(app.emit("ping", "not json"));
    message.resolve("null");
    return true;
  };
  Application app = build(assets);
  // The 7 comes from the page's exit call, which is allowed although restart, from the same
  // plug-in, is refused among the cases.
  EXPECT_EQ(harness.run(app), 7);

  ASSERT_EQ(harness.reports.size(), 2u);
  // The texts tell the failures apart: an unknown application command is "not found", and a
  // refused plug-in command names the ACL. A missing event key and a bytes payload share their
  // opening and differ in the ending. Undefined arguments reach echo as an empty object.
  const json expected = json::parse(R"([
    {"ok": {"a": 1, "text": "é"}},
    {"ok": {}},
    {"err": "Command nope not found"},
    {"err": "Command Get_Status not found"},
    {"err": "it failed"},
    {"err": "Command plugin:updater|check not allowed by ACL"},
    {"err": "Command plugin:window|set_size not allowed by ACL"},
    {"err": "Command plugin:process|restart not allowed by ACL"},
    {"err": "Command plugin:menu|new is not supported: this shell offers no page-side images, menus or tray icons"},
    {"ok": "ShellTest"},
    {"ok": "1.2.3"},
    {"ok": true},
    {"ok": "a/b"},
    {"err": "invalid event name `bad name`"},
    {"err": "invalid args `event` for command `listen`: command listen missing required key event"},
    {"err": "invalid args `event` for command `listen`: command listen expected a value for key event but the IPC call used a bytes payload"}
  ])");
  // The sizes must agree before the loop indexes both arrays; comparing one by one then names the
  // case that differs.
  ASSERT_EQ(harness.reports[0].size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(harness.reports[0][i], expected[i]) << "case " << i;
  }
  // Event ids vary, so the page reports only their type. The order is that of emission, and the
  // payload 3 for the other label is absent.
  EXPECT_EQ(harness.reports[1],
            json::parse(R"([["ping", "number", {"n": 1}], ["ping", "number", [2]]])"));
}

TEST_F(BridgeTest, AFrameOfAnotherOriginCannotCallAnything) {
  // A sandbox with allow-scripts alone gives the frame an opaque origin. A srcdoc frame inherits
  // the page's policy, so its script needs the page's nonce. The closing tag is written with a
  // backslash because the HTML parser would otherwise end the outer script there. The frame hands
  // its result to the parent, which reports it and then finishes.
  const AssetFixture assets(AssetFiles{{"/index.html", page_with_script(R"JS(
const nonce = document.currentScript.nonce;
window.addEventListener("message", (e) => report(e.data).then(finish));
const frame = document.createElement("iframe");
frame.sandbox = "allow-scripts";
frame.srcdoc = '<script nonce="' + nonce + '">' + `
  (async () => {
    const out = { shell: typeof window.__SHELL__ };
    const handlers = window.webkit && window.webkit.messageHandlers;
    out.reachable = !!(handlers && handlers.shell_ipc);
    if (out.reachable) {
      try {
        out.reply = await handlers.shell_ipc.postMessage(
          JSON.stringify(["guess", "report", { value: "from the frame" }]));
      } catch (error) { out.reply = "thrown"; }
    }
    parent.postMessage(out, "*");
  })();` + "<\/script>";
document.body.append(frame);
)JS")}});
  Application app = build(assets);
  EXPECT_EQ(harness.run(app), 0);

  // Exactly one report also shows that the frame's own attempt to call report did not get through.
  ASSERT_EQ(harness.reports.size(), 1u);
  const json& out = harness.reports[0];
  EXPECT_EQ(out["shell"], "undefined");
  // Either outcome is accepted: the frame has no message handler at all, or it has one and gets a
  // refusal. A raw error reply is the letter e followed by the message as JSON text.
  if (out["reachable"] == true) {
    EXPECT_EQ(out["reply"], "e\"Command refused: not the application's own page\"");
  }
}

TEST_F(BridgeTest, AMessageWithoutTheTokenIsRefusedEvenFromTheOwnPage) {
  // Posts straight to the message handler, bypassing the shell object. The bodies cover a wrong,
  // empty, null and absent token, text that is not JSON, and an array sent without being turned
  // into text. The final report uses the normal route and so must still work.
  const AssetFixture assets(AssetFiles{{"/index.html", page_with_script(R"JS(
(async () => {
  const channel = window.webkit.messageHandlers.shell_ipc;
  const forged = { value: "forged" };
  const replies = [];
  for (const body of [JSON.stringify(["not the token", "report", forged]),
                      JSON.stringify(["", "report", forged]),
                      JSON.stringify([null, "report", forged]),
                      JSON.stringify(["report", forged]),
                      "not json",
                      ["not the token", "report", forged]]) {
    try { replies.push(await channel.postMessage(body)); } catch (error) { replies.push("thrown"); }
  }
  await report(replies);
  await finish();
})();
)JS")}});
  Application app = build(assets);
  EXPECT_EQ(harness.run(app), 0);

  // Nothing forged got through as a report of its own.
  ASSERT_EQ(harness.reports.size(), 1u);
  // All six bodies get the same text, so a reply does not tell what was wrong with the message. A
  // "thrown" entry would fail the comparison as well.
  const std::string refused = "e\"Command refused: not the application's own page\"";
  EXPECT_EQ(harness.reports[0], json(std::vector<std::string>(6, refused)));
}

TEST_F(BridgeTest, AnotherWindowGetsNoShellCommands) {
  // Keeps the default label and URL. Its page has no script, so the single report must come from
  // the second window.
  WindowConfig main;
  WindowConfig second;
  second.label = "second";
  second.url = "second.html";
  const AssetFixture assets(AssetFiles{{"/index.html", "<!doctype html><p>main</p>"},
                                       {"/second.html", page_with_script(R"JS(
(async () => {
  await report([
    await call("plugin:event|listen", { event: "ping", target: { kind: "Any" }, handler: 1 }),
    await call("plugin:window|is_visible", {}),
    await call("echo", { from: "second" }),
  ]);
  await finish();
})();
)JS")}});
  Application app = build(assets, {main, second});
  EXPECT_EQ(harness.run(app), 0);
  ASSERT_EQ(harness.reports.size(), 1u);
  // The plug-in commands are refused in the second window, but the application's own commands,
  // echo, report and finish, still work there.
  EXPECT_EQ(harness.reports[0], json::parse(R"([
    {"err": "Command plugin:event|listen not allowed by ACL"},
    {"err": "Command plugin:window|is_visible not allowed by ACL"},
    {"ok": {"from": "second"}}
  ])"));
}

TEST_F(BridgeTest, CtrlShiftIOpensAndClosesTheInspector) {
  // inspector(open) polls until the state matches and returns the wanted value; on timeout it
  // returns the opposite. A successful close therefore returns false, which the page negates, so
  // both reported fields are true only on success. Polling is needed because the inspector need
  // not change state at once.
  const AssetFixture assets(AssetFiles{{"/index.html", page_with_script(R"JS(
const press = () => document.dispatchEvent(new KeyboardEvent("keydown",
    { key: "I", ctrlKey: true, shiftKey: true, bubbles: true }));
const inspector = async (open) => {
  for (let i = 0; i < 100; ++i) {
    if (await shell.invoke("inspector_open", {}) === open) return open;
    await sleep(50);
  }
  return !open;
};
(async () => {
  press();
  const opened = await inspector(true);
  press();
  const closed = !(await inspector(false));
  await report({ opened, closed });
  await finish();
})();
)JS")}});
  harness.extra["inspector_open"] = [](InvokeMessage& message, Application& app) {
    WebKitWebView* view = app.windows().front().web_view();
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    // WebKit gives the inspector a view only while it is loaded, so null counts as closed. The
    // reply is JSON text, which the page receives as a boolean it can compare strictly.
    message.resolve(webkit_web_inspector_get_web_view(inspector) != nullptr ? "true" : "false");
    return true;
  };
  WindowConfig config;
  config.devtools = true;
  Application app = build(assets, {config});
  EXPECT_EQ(harness.run(app), 0);
  ASSERT_EQ(harness.reports.size(), 1u);
  EXPECT_EQ(harness.reports[0], json({{"opened", true}, {"closed", true}}));
}

TEST_F(BridgeTest, ModuleScriptsAndStylesheetsLoadUnderThePolicy) {
  // Each style source sets its own property: the linked sheet the height, the style with a nonce
  // the width, the one without a nonce the colour. The computed style thus shows which of them
  // were applied. The inline script has no nonce and should not run, and the fetch uses an encoded
  // dot to cover decoding on a real request.
  const AssetFixture assets(
      AssetFiles{{"/index.html",
                  "<!doctype html><html><head>"
                  "<link rel=\"stylesheet\" crossorigin href=\"/assets/app.css\">"
                  "<style nonce=\"__SHELL_STYLE_NONCE__\">#probe { width: 7px; }</style>"
                  "<style>#probe { color: rgb(255, 0, 0); }</style>"
                  "<script type=\"module\" crossorigin src=\"/assets/app.js\"></script>"
                  "</head><body><div id=\"probe\"></div><script>window.inlineRan = true;</script>"
                  "</body></html>"},
                 {"/assets/app.css", "#probe { height: 5px; }"},
                 {"/assets/app.js", R"JS(
const probe = getComputedStyle(document.getElementById("probe"));
await window.__SHELL__.invoke("report", { value: {
  secure: window.isSecureContext,
  height: probe.height,
  width: probe.width,
  color: probe.color,
  inlineRan: window.inlineRan === true,
  fetched: await (await fetch("/assets/app%2Ecss")).text(),
} });
await window.__SHELL__.invoke("finish", {});
)JS"}});
  // The application's own policy form: inline styles allowed by name, scripts only by nonce.
  auto context = testing::test_context(assets);
  // The policy has to be set before the context is moved into the builder, so this test does not
  // use build().
  context.config.content_security_policy =
      "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'";
  auto app = ApplicationBuilder().invoke_handler(harness.handler()).build(std::move(context));
  ASSERT_TRUE(app);
  EXPECT_EQ(harness.run(*app), 0);
  ASSERT_EQ(harness.reports.size(), 1u);
  // With a nonce in style-src, 'unsafe-inline' no longer admits the unmarked style element.
  const json expected = {{"secure", true},     {"height", "5px"},
                         {"width", "7px"},     {"color", "rgb(0, 0, 0)"},
                         {"inlineRan", false}, {"fetched", "#probe { height: 5px; }"}};
  // Black is the initial text colour, so it shows that the red rule was ignored.
  EXPECT_EQ(harness.reports[0], expected);
}

}  // namespace
}  // namespace velmoria
