/*
 * Builds a sample bundle's language folders. For each folder name it makes the directory, then
 * writes a styles plist as XML text built from a compile-time style table, and a binary strings
 * plist that mixes the entries of a genre list among generated interface strings. The style table
 * is checked at build time against model::kStyles, so every row that feeds iTunes appears exactly
 * once. makeSampleBundle keeps the order directory, styles file, strings file, and stops at the
 * first failure. On failure, fail fills the caller's error text, and both files go through
 * writeWhole, which replaces each file whole.
 */
#include "SampleBundle.h"

#include "model/Bundle.h"
#include "model/SettingsModel.h"
#include "patcher/GenrePatch.h"
#include "patcher/TextStyles.h"
#include "platform/AtomicFile.h"
#include "platform/Decimal.h"

#include "ValueText.h"
#include "plistCodec.h"
#include "plistDict.h"

#include <array>
#include <charconv>
#include <memory>
#include <system_error>

namespace samplebundle {

namespace {

// Goes through a signed 64-bit value because platform::decimal takes one; the counts passed here
// are style sizes and string indexes.
std::string number(std::size_t n) { return platform::decimal(static_cast<std::int64_t>(n)); }

// ---- TextStyles.plist ----

// A style of the file: one that a text style's row feeds (its name comes from that row's
// pattern), or one beside them, by its name.
struct SampleStyle {
    std::size_t row;   // in model::kStyles; kStyles.size() for a style beside them
    const char* name;  // nullptr for a style of a row
    const char* font;
    int size;
    const char* xpFont;  // nullptr: no "xp-font" / "xp-size" entries
    int xpSize;
    // Only rewritten can set this, since beside always passes false, so only a row-fed style can
    // carry the nested shadow dictionary.
    bool nested;  // a dictionary of its own before "font"
};

// The iTunes style of the text style `key`; a key whose style feeds no iTunes style does not
// compile.
consteval SampleStyle rewritten(const char* key, const char* font, int size, const char* xpFont = nullptr,
                                int xpSize = 0, bool nested = false) {
    // model::kStyles.size() is treated as "no such key". Because the function is consteval, the
    // throw makes constant evaluation fail, so a misspelled key, or one whose row does not feed
    // iTunes, stops the build instead of reaching run time.
    const std::size_t row = model::styleIndex(key);
    if (row == model::kStyles.size() || !model::kStyles[row].feedsITunes()) throw "no text style feeds it";
    return {row, nullptr, font, size, xpFont, xpSize, nested};
}

// A style that no row rewrites.
consteval SampleStyle beside(const char* name, const char* font, int size, const char* xpFont = nullptr,
                             int xpSize = 0) {
    // The row index kStyles.size() is the marker that styleName and the static_assert read as "not
    // a row", so such a style never counts toward any row.
    return {model::kStyles.size(), name, font, size, xpFont, xpSize, false};
}

// The styles of every row that feeds iTunes and others beside them, in file order.
constexpr auto kSampleStyles = std::to_array<SampleStyle>({
    beside("Source List", "LucidaGrande", 11, "Tahoma", 8),
    rewritten("SmallFont", "LucidaGrande", 11, "Tahoma", 8),
    beside("List Contents (Small) Bold", "LucidaGrande-Bold", 11),
    rewritten("LargeFont", "LucidaGrande", 13, "Tahoma", 10),
    beside("Column Header", "LucidaGrande", 10),
    rewritten("lcdFontL", "LucidaGrande", 13),
    rewritten("lcdFontB", "LucidaGrande-Bold", 11),
    rewritten("lcdFont", "LucidaGrande", 11),
    rewritten("visualFont", "LucidaGrande-Bold", 12, nullptr, 0, true),
    rewritten("coverFullFont", "HelveticaNeue-Bold", 36, "Arial", 28),
    rewritten("coverWinFont", "HelveticaNeue-Bold", 13, "Arial", 10),
    rewritten("albumFont", "LucidaGrande-Bold", 11),
    rewritten("albumFontL", "LucidaGrande-Bold", 13),
    rewritten("artistFont", "LucidaGrande", 11),
    rewritten("artistFontL", "LucidaGrande", 13),
    beside("Grid Title", "LucidaGrande-Bold", 11, "Tahoma", 8),
    beside("Status Text", "LucidaGrande", 10),
});

// Every style a row feeds is in the file once.
static_assert(
    [] {
        // Counts the table entries that point at each row. A feeding row must be counted exactly
        // once and any other row never, so a duplicated or forgotten rewritten(...) entry fails
        // the build.
        for (std::size_t row = 0; row < model::kStyles.size(); ++row) {
            std::size_t times = 0;
            for (const SampleStyle& style : kSampleStyles) times += style.row == row ? 1 : 0;
            if (times != (model::kStyles[row].feedsITunes() ? 1u : 0u)) return false;
        }
        return true;
    }(),
    "kSampleStyles holds every style that feeds iTunes once");

std::string styleName(const SampleStyle& style) {
    // A beside style carries its own name; a rewritten one takes the name patcher::styleName
    // derives from its row's pattern.
    return style.name ? std::string(style.name) : patcher::styleName(model::kStyles[style.row].pattern);
}

// Writes one key/element pair two tabs deep inside a style's dict; the value is appended as it
// stands, with no escaping.
void appendEntry(std::string& out, const char* key, const char* element, std::string_view value) {
    out.append("\t\t<key>").append(key).append("</key>\n\t\t<").append(element).append(">");
    out.append(value).append("</").append(element).append(">\n");
}

// ---- Localizable.strings ----

struct LocalName {
    const char* key;
    const char* japanese;
    const char* french;
    const char* german;
    const char* chinese;
};

// The folder's own names for the genres; a genre or a language missing here keeps the name
// of the genre list.
constexpr std::array<LocalName, 35> kLocalNames{{
    {"Genre.Alternative", "オルタナティブ", "Alternatif", "Alternative", "另类音乐"},
    {"Genre.Anime", "アニメ", "Anime", "Anime", "动漫"},
    {"Genre.Audiobooks", "オーディオブック", "Livres audio", "Hörbücher", "有声读物"},
    {"Genre.Blues", "ブルース", "Blues", "Blues", "布鲁斯"},
    {"Genre.ChildrensMusic", "キッズ", "Musique pour enfants", "Kindermusik", "儿童音乐"},
    {"Genre.ChristianGospel", "クリスチャン／ゴスペル", "Musique chrétienne et gospel", "Christliche Musik & Gospel",
     "基督教音乐"},
    {"Genre.Classical", "クラシック", "Classique", "Klassik", "古典音乐"},
    {"Genre.Comedy", "コメディ", "Humour", "Comedy", "喜剧"},
    {"Genre.Country", "カントリー", "Country", "Country", "乡村音乐"},
    {"Genre.Dance", "ダンス", "Dance", "Dance", "舞曲"},
    {"Genre.EasyListening", "イージーリスニング", "Easy listening", "Easy Listening", "轻音乐"},
    {"Genre.Electronic", "エレクトロニック", "Électronique", "Elektronische Musik", "电子音乐"},
    {"Genre.Enka", "演歌", "Enka", "Enka", "演歌"},
    {"Genre.FitnessWorkout", "フィットネス／エクササイズ", "Fitness et entraînement", "Fitness & Workout", "健身音乐"},
    {"Genre.Folk", "フォーク", "Folk", "Folk", "民谣"},
    {"Genre.HipHopRap", "ヒップホップ／ラップ", "Hip-hop et rap", "Hip-Hop/Rap", "嘻哈/说唱"},
    {"Genre.Holiday", "ホリデー", "Fêtes", "Feiertage", "节日音乐"},
    {"Genre.Instrumental", "インストゥルメンタル", "Instrumental", "Instrumental", "器乐"},
    {"Genre.JPop", "J-Pop", "J-Pop", "J-Pop", "日本流行音乐"},
    {"Genre.Jazz", "ジャズ", "Jazz", "Jazz", "爵士乐"},
    {"Genre.Karaoke", "カラオケ", "Karaoké", "Karaoke", "卡拉OK"},
    {"Genre.Kayokyoku", "歌謡曲", "Kayokyoku", "Kayokyoku", "歌谣曲"},
    {"Genre.KPop", "K-Pop", "K-Pop", "K-Pop", "韩国流行音乐"},
    {"Genre.Latin", "ラテン", "Musique latine", "Latin", "拉丁音乐"},
    {"Genre.NewAge", "ニューエイジ", "New Age", "New Age", "新世纪音乐"},
    {"Genre.Opera", "オペラ", "Opéra", "Oper", "歌剧"},
    {"Genre.Pop", "ポップ", "Pop", "Pop", "流行音乐"},
    {"Genre.RnBSoul", "R&B／ソウル", "R&B et soul", "R&B/Soul", "R&B/灵魂乐"},
    {"Genre.Reggae", "レゲエ", "Reggae", "Reggae", "雷鬼"},
    {"Genre.Rock", "ロック", "Rock", "Rock", "摇滚"},
    {"Genre.SingerSongwriter", "シンガーソングライター", "Auteur-compositeur", "Singer/Songwriter", "唱作人"},
    {"Genre.Soundtrack", "サウンドトラック", "Bande originale", "Soundtrack", "原声带"},
    {"Genre.SpokenWord", "朗読", "Création parlée", "Gesprochenes Wort", "朗诵"},
    {"Genre.Vocal", "ヴォーカル", "Chant", "Gesang", "声乐"},
    {"Genre.World", "ワールド", "Musiques du monde", "Weltmusik", "世界音乐"},
}};

// Picks the column for the folder. Any other folder, such as "English", gets nullptr, so
// genreValue falls back to the genre list's own name.
const char* localName(const LocalName& row, std::string_view folder) {
    if (folder == "Japanese") return row.japanese;
    if (folder == "French") return row.french;
    if (folder == "German") return row.german;
    if (folder == "zh_CN") return row.chinese;
    return nullptr;
}

// The list's texts are as the XML form holds them; the names are stored as a node holds them.
std::string unescapeXml(std::string_view s) {
    // Only these three entities are decoded; any other entity text passes through unchanged.
    static constexpr std::array<std::pair<std::string_view, char>, 3> kEntities{
        {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}}};
    std::string out;
    // After a match, i jumps past the whole entity, so "&amp;lt;" yields "&lt;" rather than "<".
    // For example, "R&amp;B" becomes "R&B".
    for (std::size_t i = 0; i < s.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities) {
            if (s.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += s[i++];
    }
    return out;
}

// Scans kLocalNames for the entry's key as the list holds it. The first matching row that has a
// name for this folder wins; otherwise the list's name is used, unescaped.
std::string genreValue(const patcher::GenreEntry& entry, std::string_view folder) {
    for (const LocalName& row : kLocalNames) {
        if (entry.key != row.key) continue;
        if (const char* name = localName(row, folder)) return name;
    }
    return unescapeXml(entry.name);
}

// Interface strings around the genres, with the characters the XML form must escape, the
// format markers and line breaks a strings file has.
constexpr std::array<const char*, 8> kAreas{"Menu", "Dialog", "Alert", "Store", "Library", "Sync", "Prefs", "Player"};
constexpr std::array<const char*, 6> kEnglishTexts{"Show in Finder",       "Songs & Videos",
                                                   "Import %@ of %@ <%@>", "Are you sure?\nThis cannot be undone.",
                                                   "Name \"Untitled\"",    "Library"};
constexpr std::array<const char*, 6> kJapaneseTexts{"Finder で表示",
                                                    "ミュージック & ビデオ",
                                                    "%@ / %@ を読み込み中 <%@>",
                                                    "よろしいですか？\n取り消せません。",
                                                    "名称「未設定」",
                                                    "ライブラリ"};

// The key includes n, so every filler key differs. For example, n = 9 gives kAreas[9 % 8] =
// "Dialog", making "Dialog.Item9".
std::string fillerKey(std::size_t n) { return std::string(kAreas[n % kAreas.size()]) + ".Item" + number(n); }

std::string fillerValue(std::size_t n, std::string_view folder) {
    // Only the Japanese folder gets the Japanese texts; every other folder gets English. For
    // example, n = 3 gives the fourth text followed by " 3".
    const auto& texts = folder == "Japanese" ? kJapaneseTexts : kEnglishTexts;
    return std::string(texts[n % texts.size()]) + " " + number(n);
}

// Returns false so that callers can write `return fail(...)`; a null error pointer just drops the
// message.
bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// `bytes` as the whole of `file`, replaced atomically; false with `error` naming the file and the
// system's reason.
bool writeWhole(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
    const platform::Outcome<> done = platform::replaceFile(file, bytes, {.throughLink = true});
    // The message reads "<item>: <reason>", with both parts taken from the failed outcome.
    if (!done) return fail(error, done.failure().item.string() + ": " + done.failure().reason);
    return true;
}

}  // namespace

std::string textStyles(std::string_view folder) {
    // The Japanese folder names Japanese faces, as iTunes' own does.
    const bool japanese = folder == "Japanese";
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<array>\n";
    for (const SampleStyle& style : kSampleStyles) {
        out.append("\t<dict>\n");
        appendEntry(out, "name", "string", styleName(style));
        // In the current table only visualFont sets nested, and its shadow dict must come before
        // "font".
        if (style.nested) {
            out.append(
                "\t\t<key>shadow</key>\n\t\t<dict>\n"
                "\t\t\t<key>offset</key>\n\t\t\t<integer>1</integer>\n"
                "\t\t\t<key>blur</key>\n\t\t\t<real>0.5</real>\n\t\t</dict>\n");
        }
        // The Japanese folder uses one face for every style and ignores style.font; the same holds
        // for xp-font below.
        appendEntry(out, "font", "string", japanese ? "HiraKakuProN-W3" : style.font);
        // Sizes in kSampleStyles are all positive, so the cast to std::size_t keeps their value.
        appendEntry(out, "size", "integer", number(static_cast<std::size_t>(style.size)));
        if (style.xpFont) {
            appendEntry(out, "xp-font", "string", japanese ? "MS UI Gothic" : style.xpFont);
            appendEntry(out, "xp-size", "integer", number(static_cast<std::size_t>(style.xpSize)));
        }
        appendEntry(out, "color", "string", "0 0 0");
        out.append("\t</dict>\n");
    }
    out.append("</array>\n</plist>\n");
    return out;
}

bool writeLocalizable(const std::filesystem::path& file, std::string_view folder, std::size_t strings,
                      const std::filesystem::path& genreList, std::string* error) {
    const platform::Outcome<std::string> list = platform::readFile(genreList, std::string::npos);
    if (!list) return fail(error, "cannot read " + genreList.string() + ": " + list.failure().reason);
    const std::vector<patcher::GenreEntry> genres = patcher::parseGenreList(*list);

    // The root dictionary, as the one element of the codec's holder.
    plistDict holder;
    holder.isArray = true;
    holder.AppendDict();
    // The reference stays usable because nothing else is appended to holder after this first
    // element.
    plistDict& dict = *holder.index(0);
    // Both texts are put into the codec's text form before SetString, so that genre keys and names
    // with special characters are stored as a node holds them.
    const auto add = [&dict](std::string_view key, std::string_view value) {
        std::string keyText, valueText;
        plistcodec::appendKeyText(keyText, key);
        plistcodec::appendValueText(valueText, value);
        dict.SetString(keyText, valueText);
    };
    // When the list has at least as many genres as `strings`, there are no fillers, and the file
    // holds only the genres. In that case it can hold more than `strings` entries.
    const std::size_t fillers = strings > genres.size() ? strings - genres.size() : 0;
    // One genre after every `spacing` interface strings, so the genres sit among the others.
    const std::size_t spacing = genres.empty() ? fillers : fillers / (genres.size() + 1);
    std::size_t genre = 0;
    // The loop runs until both fillers and genres are used up. Each pass adds at most one filler
    // and then at most one genre.
    for (std::size_t n = 0; n < fillers || genre < genres.size(); ++n) {
        if (n < fillers) {
            add(fillerKey(n), fillerValue(n, folder));
        }
        // When spacing is 0 (fewer fillers than genres + 1), no genre is placed among the fillers.
        // Each genre then comes after the fillers, one per pass once n reaches fillers.
        if (genre < genres.size() && (n >= fillers || (spacing > 0 && (n + 1) % spacing == 0))) {
            const patcher::GenreEntry& entry = genres[genre++];
            add(unescapeXml(entry.key), genreValue(entry, folder));
        }
    }
    std::string bytes;
    // Reports a failure of the codec to encode the holder before anything touches the file.
    if (!plistcodec::writeBinary(holder, bytes)) return fail(error, "the strings have no binary form");
    return writeWhole(file, bytes, error);
}

std::filesystem::path languageFolder(const std::filesystem::path& applications, std::string_view folder) {
    // Joins the applications folder with model::kBundleName, and leaves the language folder's
    // layout to model::languageFolder.
    return model::languageFolder(applications / model::kBundleName, folder);
}

bool makeSampleBundle(const std::filesystem::path& applications, const Options& options, std::string* error) {
    // Folders are made in order, and the genre list is read again for each one. An error leaves
    // the folders finished before it in place. An empty folder list writes nothing and returns
    // true.
    for (const std::string& folder : options.folders) {
        const std::filesystem::path dir = languageFolder(applications, folder);
        std::error_code ec;
        // create_directories reports no error for a directory that already exists, so a remake
        // writes over the old files.
        std::filesystem::create_directories(dir, ec);
        if (ec) return fail(error, "cannot make " + dir.string() + ": " + ec.message());
        if (!writeWhole(dir / model::kTextStylesFile, textStyles(folder), error)) return false;
        if (!writeLocalizable(dir / model::kLocalizableFile, folder, options.strings, options.genreList, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace samplebundle
