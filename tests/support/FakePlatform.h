// Fakes for the platform seam: they record what they were asked and answer at once.
#pragma once

#include "FakeLauncher.h"
#include "platform/Platform.h"
#include "plistConverter.h"

#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Answers each question with the next scripted folder; nothing (cancel) once they run out.
class FakeFolderChooser : public platform::FolderChooser {
public:
    std::deque<std::optional<std::filesystem::path>> answers;
    std::vector<platform::FolderChooserTexts> asked;
    std::function<void(int attempt)> onAsk;  // runs before answering, attempt counted from 1

    std::optional<std::filesystem::path> choose(const platform::FolderChooserTexts& texts) override {
        asked.push_back(texts);
        if (onAsk) onAsk(int(asked.size()));
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class FakeSpecialFolders : public platform::SpecialFolders {
public:
    std::filesystem::path applicationsFolder, preferencesFolder, homeFolder, resourcesFolder;
    // The build's own helper: the fake launcher runs it for real, with the test's rights.
    std::filesystem::path grantHelperFile = VELARION_GRANT_HELPER;
    std::filesystem::path applications() override { return applicationsFolder; }
    std::filesystem::path preferences() override { return preferencesFolder; }
    std::filesystem::path home() override { return homeFolder; }
    std::filesystem::path resources() override { return resourcesFolder; }
    std::filesystem::path grantHelper() override { return grantHelperFile; }
};

class FakeMessageBoxes : public platform::MessageBoxes {
public:
    std::vector<platform::Alert> shown;
    std::vector<platform::Question> asked;
    bool answer = true;                                  // what every question is answered
    std::function<void(const platform::Alert&)> onShow;  // runs as an alert is shown
    void show(const platform::Alert& alert) override {
        shown.push_back(alert);
        if (onShow) onShow(alert);
    }
    bool ask(const platform::Question& question) override {
        asked.push_back(question);
        return answer;
    }
    std::vector<platform::ThreeWayQuestion> askedThreeWay;
    platform::ThreeWayAnswer threeWayAnswer = platform::ThreeWayAnswer::Cancel;
    platform::ThreeWayAnswer askThreeWay(const platform::ThreeWayQuestion& question) override {
        askedThreeWay.push_back(question);
        return threeWayAnswer;
    }
};

class FakeFontReport : public platform::FontReport {
public:
    std::vector<platform::FontFace> faces;
    // What the system would draw for a name that is not installed, by name and boldness, in any
    // language.
    std::map<std::pair<std::string, bool>, platform::FontFace> substitutes;
    // Substitutes for text of one language (by code), before those of any language.
    std::map<std::string, std::map<std::pair<std::string, bool>, platform::FontFace>> substitutesIn;
    // The language of every substitute asked for, in order.
    std::vector<std::string> languagesAsked;
    std::vector<platform::FontFace> installedFaces() override { return faces; }
    std::optional<platform::FontFace> substitute(const std::string& name, bool bold,
                                                 const std::string& language) override {
        languagesAsked.push_back(language);
        if (const auto in = substitutesIn.find(language); in != substitutesIn.end()) {
            if (const auto found = in->second.find({name, bold}); found != in->second.end()) return found->second;
        }
        const auto found = substitutes.find({name, bold});
        if (found == substitutes.end()) return std::nullopt;
        return found->second;
    }
    // The language codes each face (by PostScript name) has the letters of; a face not listed
    // here is not installed.
    std::map<std::string, std::set<std::string>> languages;
    std::optional<bool> coversLanguage(const std::string& postScriptName, const std::string& language) override {
        const auto found = languages.find(postScriptName);
        if (found == languages.end()) return std::nullopt;
        return found->second.count(language) > 0;
    }
    // The family and style of each face (by PostScript name); a face not listed is not installed.
    std::map<std::string, platform::FaceFamily> families;
    std::optional<platform::FaceFamily> familyOf(const std::string& postScriptName) override {
        const auto found = families.find(postScriptName);
        if (found == families.end()) return std::nullopt;
        return found->second;
    }
    // The faces (by PostScript name) of `families` that lack the letters of any text, with the
    // sample of their own characters each shows; the others have every letter.
    std::map<std::string, std::string> symbolSamples;
    // The languages the window asked a face's look for, in the last question.
    std::vector<std::string> lookLanguages;
    std::optional<platform::FaceLook> lookOf(const std::string& postScriptName, const std::string&,
                                             const std::vector<std::string>& asked) override {
        lookLanguages = asked;
        const auto family = families.find(postScriptName);
        if (family == families.end()) return std::nullopt;
        const auto symbol = symbolSamples.find(postScriptName);
        if (symbol == symbolSamples.end()) return platform::FaceLook{family->second, true, {}};
        return platform::FaceLook{family->second, false, symbol->second};
    }
};

// Fails every conversion, unless `real` is set: then it converts for real through it.
class FakePlistConverter : public platform::PlistConverter {
public:
    platform::PlistConverter* real = nullptr;
    std::function<void()> beforeEach;  // runs before each conversion, on whatever thread converts
    platform::Outcome<std::string> convert(std::string_view bytes, Form to) override {
        if (beforeEach) beforeEach();
        if (!real) return platform::failure(platform::FailureKind::NotAPropertyList);
        return real->convert(bytes, to);
    }
};

class FakeClipboard : public platform::Clipboard {
public:
    std::string contents;
    void setText(const std::string& t) override { contents = t; }
    std::string text() override { return contents; }
};

// Keeps the domain and its backup in memory, and records every key written and restored, in
// order.
class FakePreferenceWriter : public platform::PreferenceWriter {
public:
    std::vector<std::pair<std::string, platform::PreferenceValue>> written;
    std::vector<std::string> restored;
    std::map<std::string, platform::PreferenceValue> stored;
    std::optional<std::map<std::string, platform::PreferenceValue>> backup;
    platform::Outcome<> write(const std::vector<platform::PreferenceWrite>& values) override {
        for (const platform::PreferenceWrite& w : values) {
            written.emplace_back(w.key, w.value);
            stored[w.key] = w.value;
        }
        return {};
    }
    platform::Outcome<std::vector<platform::PreferenceReading>> read(const std::vector<std::string>& keys) override {
        std::vector<platform::PreferenceReading> out;
        for (const std::string& key : keys) {
            const auto found = stored.find(key);
            out.push_back(found == stored.end() ? platform::PreferenceReading{}
                                                : platform::PreferenceReading{true, found->second});
        }
        return out;
    }
    platform::Outcome<> keepBackup() override {
        if (!backup) backup = stored;
        return {};
    }
    platform::Outcome<> canWrite() override { return {}; }
    platform::Outcome<int> restoreBackup(const std::vector<std::string>& keys) override {
        int changed = 0;
        for (const std::string& key : keys) {
            restored.push_back(key);
            const auto before = stored.find(key);
            const std::optional<platform::PreferenceValue> was =
                before == stored.end() ? std::nullopt : std::optional(before->second);
            stored.erase(key);
            if (backup && backup->count(key)) stored[key] = backup->at(key);
            const auto after = stored.find(key);
            changed += (after == stored.end() ? std::nullopt : std::optional(after->second)) != was;
        }
        return changed;
    }
};

// A home folder of its own in a fresh temporary folder, wired into a Platform of fakes.
struct FakePlatform {
    QTemporaryDir root;
    FakeFolderChooser chooser;
    FakeSpecialFolders folders;
    FakeMessageBoxes messages;
    FakeFontReport fonts;
    FakePlistConverter converter;
    FakeClipboard clipboard;
    FakeLauncher launcher;
    FakePreferenceWriter preferences;
    plistConverter realConverter;  // the program's own, for tests that convert for real
    platform::Platform platform{messages, chooser, fonts, converter, folders, clipboard, launcher, preferences};

    FakePlatform() {
        const std::filesystem::path home = root.path().toStdString();
        folders.homeFolder = home;
        folders.applicationsFolder = home / "Applications";
        folders.preferencesFolder = home / ".config";
        folders.resourcesFolder = home / "resources";
        std::filesystem::create_directories(folders.preferencesFolder);
    }
    // Conversions go through the program's own converter from now on.
    void convertForReal() { converter.real = &realConverter; }

    std::filesystem::path home() const { return folders.homeFolder; }
};
