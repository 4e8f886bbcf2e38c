/*
 * Checks that ForwardingInteraction passes each Interaction call to the wrapped object as that
 * same call, with its arguments and answer. CallLog records the name of each call and returns
 * answers that depend on the call and its arguments; everyCall makes each call once through a
 * given Interaction and checks the answer. The second test reads interaction.h and matches its
 * virtual declarations with a regex, so everyCall must list exactly the calls the interface
 * declares.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "core/common/interaction.h"

namespace vellumark::common {
namespace {

// Notes the name of every call it receives; overrides every call of the interface, so a
// default that passes one call on as another shows up as the wrong name.
class CallLog : public Interaction {
  public:
    // Names in the order received; the test clears it before each call.
    std::vector<std::string> calls;

    void showMessage(const std::string&) override { calls.emplace_back("showMessage"); }
    void showNotice(const std::string&) override { calls.emplace_back("showNotice"); }
    void closeNotice() override { calls.emplace_back("closeNotice"); }
    // Returns kNo so a forwarded answer differs from an answer the forwarder might make up.
    Answer askYesNoCancel(const std::string&) override {
        calls.emplace_back("askYesNoCancel");
        return Answer::kNo;
    }
    bool askYesNo(const std::string&) override {
        calls.emplace_back("askYesNo");
        return true;
    }
    std::optional<std::filesystem::path> chooseFileToOpen(const std::string&,
                                                          const std::string&) override {
        calls.emplace_back("chooseFileToOpen");
        return "/a";
    }
    std::optional<std::filesystem::path> chooseFileToSave(const std::string&,
                                                          const std::string&) override {
        calls.emplace_back("chooseFileToSave");
        return "/b";
    }
    // The answer is built from the folder argument, so dropping or changing that argument shows up
    // in the path.
    std::optional<std::filesystem::path> chooseFileToOpenIn(
        const std::string&, const std::string&, const std::filesystem::path& folder) override {
        calls.emplace_back("chooseFileToOpenIn");
        return folder / "c";
    }
    std::optional<std::filesystem::path> chooseFileToSaveIn(
        const std::string&, const std::string&, const std::filesystem::path& folder) override {
        calls.emplace_back("chooseFileToSaveIn");
        return folder / "d";
    }
    std::optional<std::filesystem::path> chooseOutputFile(const std::string&, const std::string&,
                                                          const std::string& name) override {
        calls.emplace_back("chooseOutputFile");
        return "/" + name;
    }
    void showMessageBox(const std::string&) override { calls.emplace_back("showMessageBox"); }
    void progress(long long, long long) override { calls.emplace_back("progress"); }
    bool keepResponsiveAndCheckCancel() override {
        calls.emplace_back("keepResponsiveAndCheckCancel");
        return true;
    }
};

// Each call of the interface, made once through `ui`, with what it must answer.
struct Call {
    std::string name;
    // True when the answer matches CallLog's; void calls use the comma operator to return true
    // after the call.
    std::function<bool(Interaction& ui)> answersAsInner;
};

// The folder "/f" is captured so the "In" variants expect "/f/c" and "/f/d".
std::vector<Call> everyCall() {
    const std::filesystem::path folder = "/f";
    return {
        {"showMessage", [](Interaction& ui) { return ui.showMessage("m"), true; }},
        {"showNotice", [](Interaction& ui) { return ui.showNotice("n"), true; }},
        {"closeNotice", [](Interaction& ui) { return ui.closeNotice(), true; }},
        {"askYesNoCancel", [](Interaction& ui) { return ui.askYesNoCancel("q") == Answer::kNo; }},
        {"askYesNo", [](Interaction& ui) { return ui.askYesNo("q"); }},
        {"chooseFileToOpen", [](Interaction& ui) { return ui.chooseFileToOpen("c", "f") == "/a"; }},
        {"chooseFileToSave", [](Interaction& ui) { return ui.chooseFileToSave("c", "f") == "/b"; }},
        {"chooseFileToOpenIn",
         [folder](Interaction& ui) { return ui.chooseFileToOpenIn("c", "f", folder) == "/f/c"; }},
        {"chooseFileToSaveIn",
         [folder](Interaction& ui) { return ui.chooseFileToSaveIn("c", "f", folder) == "/f/d"; }},
        {"chooseOutputFile",
         [](Interaction& ui) { return ui.chooseOutputFile("c", "f", "x.pdf") == "/x.pdf"; }},
        {"showMessageBox", [](Interaction& ui) { return ui.showMessageBox("b"), true; }},
        {"progress", [](Interaction& ui) { return ui.progress(1, 2), true; }},
        {"keepResponsiveAndCheckCancel",
         [](Interaction& ui) { return ui.keepResponsiveAndCheckCancel(); }},
    };
}

TEST(ForwardingInteraction, PassesEveryCallOnAsThatCall) {
    CallLog inner;
    ForwardingInteraction forwarding(inner);
    // Clearing before each call makes the expected list exactly one name, catching no call, two
    // calls or the wrong call.
    for (const Call& call : everyCall()) {
        inner.calls.clear();
        EXPECT_TRUE(call.answersAsInner(forwarding)) << call.name;
        EXPECT_EQ(inner.calls, std::vector<std::string>{call.name});
    }
}

// The list above must name every call the interface declares, so a call added later is
// driven through the forwarding interaction too.
TEST(ForwardingInteraction, CallListCoversTheWholeInterface) {
    // VELLUMARK_SOURCE_DIR must be defined at build time with the source tree's path.
    std::ifstream header(std::string(VELLUMARK_SOURCE_DIR) + "/core/common/interaction.h");
    ASSERT_TRUE(header) << "interaction.h not found below " << VELLUMARK_SOURCE_DIR;
    const std::string text(std::istreambuf_iterator<char>(header), {});
    // Only the text between "class Interaction {" and the next "\n};" is scanned.
    const std::size_t start = text.find("class Interaction {");
    const std::size_t end = text.find("\n};", start);
    ASSERT_NE(start, std::string::npos);
    const std::string body = text.substr(start, end - start);
    // Matches "virtual", the shortest run without ';', '{' or '(', then the word before '(';
    // "virtual bool askYesNo(" captures askYesNo, and a virtual destructor captures "Interaction",
    // skipped below.
    const std::regex declaration(R"(virtual[^;{(]*?\b(\w+)\s*\()");
    std::vector<std::string> declared;
    for (auto m = std::sregex_iterator(body.begin(), body.end(), declaration);
         m != std::sregex_iterator(); ++m) {
        if ((*m)[1] != "Interaction") declared.push_back((*m)[1]);
    }
    std::vector<std::string> listed;
    for (const Call& call : everyCall()) listed.push_back(call.name);
    // Sorting makes the order irrelevant; a name declared twice, as overloads would be, makes the
    // lists differ.
    std::ranges::sort(declared);
    std::ranges::sort(listed);
    EXPECT_EQ(declared, listed);
}

}  // namespace
}  // namespace vellumark::common
