/*
 * Turns the words after the program's name into one CliOptions, or into a message in its error
 * field that says why they make no run. The first word settles the command. The words are then
 * split at "=" by spelledOut and read left to right, and an option with a value takes the next
 * word by stepping the index on. A bad word ends the reading at once. Rules that join several
 * options wait until the loop is done, since the options may come in different orders.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <cstdlib>

#include "settings/settings.h"
#include "view/png_deflate.h"

namespace {

// "auto", a ZX colour 0-7 or RRGGBB (a leading # allowed), as Settings::border.
bool borderColour(std::string word, CliOptions& o) {
    if (word == "auto") {
        o.borderColour = BorderAutomatic;
        return true;
    }
    if (word.size() == 1 && word[0] >= '0' && word[0] <= '7') {
        // The digits become -16 to -9, below zero and so apart from the RRGGBB values, which run
        // from 0 to 0xFFFFFF: "3" gives -13.
        o.borderColour = -16 + (word[0] - '0');
        return true;
    }
    // Comes after the digit test, so "#7" is no ZX colour: it shrinks to "7" and fails the test
    // for six digits.
    if (!word.empty() && word[0] == '#') word.erase(0, 1);
    // strtol would take "0x", blanks and a sign.
    if (word.size() != 6 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    o.borderColour = int32_t(std::strtol(word.c_str(), nullptr, 16));
    return true;
}

// A whole decimal number from low to high, and nothing else.
bool numberIn(const std::string& word, long low, long high, uint32_t& value) {
    // strtol would take leading blanks and a sign.
    if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    // Nine digits at most, so the largest word, 999999999, fits even a 32-bit long and strtol
    // cannot overflow. Leading zeros pass: "007" is 7.
    const long n = std::strtol(word.c_str(), nullptr, 10);
    if (n < low || n > high) return false;
    // Set only on success; a refused word leaves the caller's default as it was.
    value = uint32_t(n);
    return true;
}

bool screenNumber(const std::string& word, CliOptions& o) {
    if (word == "all") {
        o.allScreens = true;
        return true;
    }
    // Bounds the number alone. Whether the file holds that screen is known once convertFile has
    // opened it.
    return numberIn(word, 1, 100000, o.screen);
}

// A command's name, or help for none.
CliCommand commandNamed(const std::string& word) {
    // help doubles as the answer for a word that names no command, so callers treat it as a
    // failure; "help" and "version" themselves get it too.
    return word == "convert" ? CliCommand::convert : word == "info" ? CliCommand::info
           : word == "thumbnail" ? CliCommand::thumbnail : CliCommand::help;
}

// The words with each "--opt=value" as "--opt" "value"; glued marks such values.
std::vector<std::string> spelledOut(const std::vector<std::string>& words, std::vector<bool>& glued) {
    std::vector<std::string> out;
    bool options = true;
    for (const std::string& w : words) {
        const size_t equals = w.find('=');
        // Split at the first "=" alone: "--output=a=b" gives "--output" and "a=b", and "--output="
        // an empty value. Short options such as "-o=x" stay whole, and so does what follows "--",
        // where "--a=b" may be a file's name. Each word pushed gets its flag in glued, which must
        // come in empty for the indexes to match.
        if (options && w.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            out.push_back(w.substr(0, equals));
            glued.push_back(false);
            out.push_back(w.substr(equals + 1));
            glued.push_back(true);
            continue;
        }
        if (w == "--") options = false;
        out.push_back(w);
        glued.push_back(false);
    }
    return out;
}

}  // namespace

CliOptions readCliOptions(const std::vector<std::string>& given) {
    CliOptions o;
    if (given.empty()) return o.bare = true, o;
    // The defaults already say help for all commands, so nothing needs setting.
    if (given[0] == "--help" || given[0] == "-h") return o;
    if (given[0] == "--version" || given[0] == "-V") return o.command = CliCommand::version, o;
    if (given[0] == "help") {
        // "help info" sets helpOf; "help help" is refused like an unknown name, because
        // commandNamed gives help for both.
        if (given.size() > 2 || (given.size() == 2 && commandNamed(given[1]) == CliCommand::help))
            o.error = "help takes a command: convert, info or thumbnail";
        else if (given.size() == 2)
            o.helpOf = commandNamed(given[1]);
        return o;
    }
    o.command = commandNamed(given[0]);
    if (o.command == CliCommand::help) return o.error = "no command '" + given[0] + "'", o;
    std::vector<bool> glued;
    const std::vector<std::string> words = spelledOut(given, glued);
    bool options = true;
    // Word 0 is the command, which holds no "=" and so keeps its place after the split.
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Says only that a word follows, whatever it looks like: "-o --force" names an output
        // "--force". Without one, the option's own branch fails and the word falls through to the
        // "no option" message.
        const bool hasValue = i + 1 < words.size();
        if (!options) {
            o.inputs.push_back(w);
        } else if (glued[i]) {
            // An option that takes a value steps past it, so a split-off value met here belongs to
            // one that takes none: "--force=yes" stops with "--force takes no value".
            return o.error = words[i - 1] + " takes no value", o;
        } else if (w == "--") {
            options = false;
        } else if (w == "--help" || w == "-h") {
            // Must be copied before the next line overwrites the command.
            o.helpOf = o.command;
            o.command = CliCommand::help;
            return o;
        } else if ((w == "-o" || w == "--output") && hasValue) {
            o.output = words[++i];
        } else if (w == "--screen" && hasValue) {
            if (!screenNumber(words[++i], o)) return o.error = "--screen takes a number from 1 or all", o;
        } else if (w == "--config" && hasValue) {
            o.config = words[++i];
        } else if ((w == "-s" || w == "--size") && hasValue && o.command == CliCommand::thumbnail) {
            // The command is part of the condition, so "-s" given to convert ends as an unknown
            // option. Other options bound to a command work the same way.
            if (!numberIn(words[++i], 1, 4096, o.thumbnailSize)) return o.error = "-s takes a size from 1 to 4096", o;
        } else if (w == "--scale" && hasValue) {
            if (!numberIn(words[++i], 1, 16, o.scale)) return o.error = "--scale takes 1 to 16", o;
        } else if (w == "--png-level" && hasValue && o.command == CliCommand::convert) {
            // Read into an unsigned first, as numberIn needs one, while pngLevel is signed to have
            // -1 for the default.
            uint32_t level = 0;
            if (!numberIn(words[++i], 0, PngLevelMost, level)) return o.error = "--png-level takes 0 to 9", o;
            o.pngLevel = int(level);
        } else if (w == "--palette" && hasValue) {
            o.palette = words[++i];
        } else if (w == "--border" && hasValue) {
            if (!numberIn(words[++i], 0, 64, o.border)) return o.error = "--border takes 0 to 64", o;
        } else if (w == "--border-colour" && hasValue) {
            if (!borderColour(words[++i], o)) return o.error = "--border-colour takes auto, 0 to 7 or RRGGBB", o;
        } else if (w == "--multicolour" && hasValue) {
            const std::string& how = words[++i];
            if (how != "colour" && how != "grey") return o.error = "--multicolour takes colour or grey", o;
            o.multicolour = how == "colour";
        } else if (w == "--smooth") {
            o.smooth = true;
        } else if (w == "--flash-phase") {
            o.flashPhase = true;
        } else if (w == "--json" && o.command != CliCommand::thumbnail) {
            o.json = true;
        } else if ((w == "-q" || w == "--quiet") && o.command != CliCommand::thumbnail) {
            o.quiet = true;
        } else if ((w == "-0" || w == "--null") && o.command != CliCommand::thumbnail) {
            o.nulSeparated = true;
        } else if (w == "--files-from" && hasValue && o.command != CliCommand::thumbnail) {
            o.filesFrom = words[++i];
        } else if ((w == "-j" || w == "--jobs") && hasValue && o.command != CliCommand::thumbnail) {
            uint32_t jobs = 0;
            if (!numberIn(words[++i], 1, 1024, jobs)) return o.error = "-j takes 1 to 1024 files at a time", o;
            o.jobs = jobs;
        } else if (w == "--bmp") {
            o.bmp = true;
        } else if (w == "--force") {
            o.force = true;
        } else if (w == "--update" && o.command == CliCommand::convert) {
            o.update = true;
        } else if ((w == "-L" || w == "--follow-links") && o.command != CliCommand::thumbnail) {
            o.followLinks = true;
        } else if (w == "--dry-run" && o.command == CliCommand::convert) {
            o.dryRun = true;
        } else if (!w.empty() && w[0] == '-' && w != "-") {
            // A lone "-" and an empty word pass on as inputs. The hint about a value is added only
            // for the last word, where one could be lacking.
            return o.error = "no option '" + w + "'" + (hasValue ? "" : " (or it lacks its value)"), o;
        } else {
            o.inputs.push_back(w);
        }
    }
    // The first rule broken gives the message, so the order decides which one is told. A list in
    // filesFrom counts as input, as its names are not read yet. The "-" rule binds convert alone,
    // for input and output alike.
    if (o.inputs.empty() && o.filesFrom.empty()) o.error = "no file given";
    else if (o.nulSeparated && o.filesFrom.empty()) o.error = "-0 is for the names of --files-from";
    else if (o.command == CliCommand::thumbnail && o.inputs.size() != 2) o.error = "thumbnail takes a file and the PNG to write";
    else if (o.command == CliCommand::info && (!o.output.empty() || o.bmp || o.force || o.allScreens))
        o.error = "info takes files only";
    else if (o.bmp && (o.smooth || o.scale > 1 || o.border > 0))
        o.error = "--scale, --smooth and --border write PNG";
    else if (o.update && o.force)
        o.error = "--update replaces only older outputs, --force every one: not both";
    else if (o.command == CliCommand::convert && (o.output == "-" || std::count(o.inputs.begin(), o.inputs.end(), "-")) &&
             (o.inputs.size() != 1 || !o.filesFrom.empty() || o.allScreens || o.json))
        o.error = "- is one picture: one input, one screen, no --json";
    else if (!o.palette.empty() && o.config.empty())
        o.error = "--palette takes a palette of the --config file";
    return o;
}
