// Names that are not UTF-8 (Windows-1252, from old media, archives and
// shares) through the real start-up: a data folder from the environment, a
// file named on the command line. The files are found and written under
// their own bytes, and shown as text.
#include "AppFakes.h"
#include "IniFile.h"
#include "OrvaneApp.h"
#include "Options.h"
#include "RdsEncoder.h"
#include "SpinEdit.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "about.h"
#include "opt.h"

#include "GradButton.h"
#include "LinkLabel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

using namespace orvane;
using namespace orvane::test;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable (or unsets it) for one scope.
class EnvVar {
public:
    EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~EnvVar() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

class PathBytesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Folder() + "plugins");
        fs::copy_file(std::string(BUILT_PLUGIN_DIR) + "/kelmira.so", Folder() + "plugins/kelmira.so");
    }
    std::string Folder() const { return dir.path().toStdString() + "/orvane/"; }
    std::unique_ptr<OrvaneApp> Start(std::vector<std::string> args = {}) {
        return StartOnTheSystem(system, Folder() + "orvane", std::move(args), modal, time);
    }

    TemporaryFolder dir;
    SystemEnv system;
    FakeModal modal;
    FakeTime time;
};

} // namespace

// A data folder whose name is not UTF-8, from $XDG_DATA_HOME or from the home
// folder: the first start makes it and saves there, the second reads what the
// first saved, and no second folder of another spelling appears.
TEST_F(PathBytesEndToEnd, TheSettingsOfADataFolderNotInUtf8OutliveARestart) {
    const std::string base = dir.path().toStdString() + "/D\xFCsseldorf";
    const struct {
        const char* what;
        std::optional<std::string> dataHome, home;
        std::string data, documents;
    } cases[] = {
        {"$XDG_DATA_HOME", base + "/share", std::nullopt, base + "/share/orvane/", ""},
        {"$HOME", std::nullopt, base + "/home", base + "/home/.local/share/orvane/", base + "/home/Documents/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnvVar dataHome("XDG_DATA_HOME", c.dataHome);
        std::optional<EnvVar> home;
        if (c.home) home.emplace("HOME", c.home);
        modal = FakeModal{};

        auto program = Start();
        TForm1& main = *program->Forms().form1;
        EXPECT_EQ(main.DataFolder(), c.data);
        time.Advance(500);
        EXPECT_EQ(modal.shown, std::vector<std::string>{"DSRC"}) << "the first start has no settings";
        // The about box names the folder as text.
        EXPECT_EQ(program->Forms().about->URL3->text().toStdString(),
                  dir.path().toStdString() + "/D\xC3\xBCsseldorf" + c.data.substr(base.size()));
        program->Forms().dopt->SETMOUT->setValue(90);
        program->Forms().dopt->CBSPI->setChecked(true);
        main.close();
        program.reset();
        EXPECT_TRUE(fs::exists(c.data + "orvane.ini"));
        const TIniFile workspace(c.data + "default.owk");
        EXPECT_TRUE(workspace.SectionExists("kelmira"));
        if (!c.documents.empty()) {
            EXPECT_EQ(workspace.ReadPath("General", "DefaultFilename", ""), c.documents + kDefaultRecordingName);
        }

        modal.shown.clear();
        program = Start();
        EXPECT_EQ(program->Forms().dopt->SETMOUT->value(), 90);
        EXPECT_TRUE(program->Forms().dopt->CBSPI->isChecked());
        EXPECT_EQ(program->Forms().form1->WorkspaceFile(), c.data + "default.owk");
        time.Advance(500);
        EXPECT_TRUE(modal.shown.empty()) << "the settings file is found";
        program->Forms().form1->close();
        program.reset();
        EXPECT_TRUE(NamesWithReplacementCharacter(dir.path().toStdString()).empty());
    }
}

// A recording named on the command line plays by its bytes; where the
// program names it, it shows as text.
TEST_F(PathBytesEndToEnd, AFileNamedOnTheCommandLinePlaysAndShowsItsNameAsText) {
    const std::string folder = dir.path().toStdString() + "/D\xFC/";
    fs::create_directories(folder);
    const std::string file = folder + "D\xFCsseldorf.orv";
    WriteRecording(file, StationGroups(0x5ABC, "DUSSELDF", 10), true,
                   "<recorder=\"Orvane\" date=\"2024-05-01\" time=\"13-05-09\" source=\"1\">");
    auto program = Start({file});
    TForm1& main = *program->Forms().form1;
    ASSERT_TRUE(main.Playing());
    EXPECT_EQ(main.Player().PlayedName(), file);
    main.FileInformation1Click();
    ASSERT_FALSE(modal.messages.empty());
    EXPECT_TRUE(modal.messages.back().starts_with("D\xC3\xBCsseldorf.orv\n \nrecorder: Orvane")) << modal.messages.back();
    for (int i = 0; i < 1000 && main.Playing(); ++i) time.Advance(78);
    ASSERT_FALSE(main.Playing());
    EXPECT_EQ(main.LPS->text().toStdString(), "DUSSELDF");
    EXPECT_EQ(main.BBPSTOP->statusTip().toStdString(), "Replay the file D\xC3\xBCsseldorf.orv");
    main.close();
}
