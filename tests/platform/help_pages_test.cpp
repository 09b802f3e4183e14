// The help pages name the menus and keys the program has: every menu path a
// page quotes (<b>편집 &gt; 실행 취소</b>) is in the menu tables, a shortcut
// quoted after a menu item, (Ctrl+Z), is that item's accelerator, and every
// row of the shortcut-key table names a key the accelerator table sends to
// the item it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "res/menus/menus.h"
#include "../test_paths.h"

namespace fs = std::filesystem;

namespace {

const fs::path kHelp = fs::path(testpaths::kSourceDir) / "src" / "res" / "help";

std::string Trim(std::string s)
{
    const auto first = s.find_first_not_of(' ');
    const auto last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

std::vector<std::string> Split(const std::string& s, const std::string& by)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t next; (next = s.find(by, at)) != std::string::npos; at = next + by.size())
        out.push_back(Trim(s.substr(at, next - at)));
    out.push_back(Trim(s.substr(at)));
    return out;
}

// A key as a set of parts, so that "Shift+Ctrl+U" is "Ctrl+Shift+U".
std::string KeyOf(const std::string& text)
{
    std::vector<std::string> parts = Split(text, "+");
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const std::string& p : parts)
        out += p + "+";
    return out;
}

// A text that names a key: modifiers and one key, no words around them.
bool LooksLikeKey(const std::string& text)
{
    return !text.empty() && text.find(' ') == std::string::npos
           && std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
}

struct Item {
    unsigned id = 0;
    std::string key; // the shortcut the menu shows, as KeyOf gives it; empty without one
};

// "열기(&O)...\tCtrl+O" -> "열기"; "필터(&F)" -> "필터".
std::string Shown(const char* text, std::string* shortcut = nullptr)
{
    std::string s = text;
    if (const auto tab = s.find('\t'); tab != std::string::npos) {
        if (shortcut)
            *shortcut = s.substr(tab + 1);
        s.erase(tab);
    }
    s = std::regex_replace(s, std::regex(R"(\(&.\))"), "");
    s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
    while (!s.empty() && s.back() == '.')
        s.pop_back();
    return Trim(s);
}

// Every path of both main menus ("편집/붙여넣기/새 창으로") with its item.
std::map<std::string, Item> MenuPaths()
{
    std::map<std::string, Item> paths;
    for (auto [first, last] : {std::pair{std::begin(menus::kMenu128), std::end(menus::kMenu128)},
                               std::pair{std::begin(menus::kMenu129), std::end(menus::kMenu129)}}) {
        std::vector<std::string> stack;
        for (const menus::Entry* e = first; e != last; ++e) {
            std::string prefix;
            for (const std::string& p : stack)
                prefix += p + "/";
            switch (e->kind) {
            case menus::Kind::Popup:
                paths.emplace(prefix + Shown(e->text), Item{});
                stack.push_back(Shown(e->text));
                break;
            case menus::Kind::Item: {
                std::string shortcut;
                const std::string name = Shown(e->text, &shortcut);
                paths[prefix + name] = Item{e->id, shortcut.empty() ? std::string() : KeyOf(shortcut)};
                break;
            }
            case menus::Kind::End: stack.pop_back(); break;
            case menus::Kind::Separator: break;
            }
        }
    }
    return paths;
}

// The command an accelerator key sends, or 0.
unsigned AcceleratorOf(const std::string& key)
{
    for (const menus::Accelerator& a : menus::kAccel128)
        if (KeyOf(a.key) == KeyOf(key))
            return a.id;
    return 0;
}

std::vector<fs::path> Pages()
{
    std::vector<fs::path> pages;
    for (const auto& e : fs::recursive_directory_iterator(kHelp))
        if (e.path().extension() == ".html")
            pages.push_back(e.path());
    std::sort(pages.begin(), pages.end());
    return pages;
}

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(HelpPages, QuotedMenuItemsAndTheirKeysAreThePrograms)
{
    const std::map<std::string, Item> paths = MenuPaths();
    const std::vector<fs::path> pages = Pages();
    ASSERT_GE(pages.size(), 10u) << kHelp;
    int quoted = 0;
    // <b>name</b> and what follows it up to the next tag.
    const std::regex bold(R"(<b>([^<]*)</b>(\(([^)]*)\))?)");
    for (const fs::path& page : pages) {
        const std::string text = Read(page);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), bold); it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[1];
            const std::string key = (*it)[3];
            SCOPED_TRACE(page.filename().string() + ": " + it->str());
            std::vector<const Item*> items;
            if (name.find("&gt;") != std::string::npos) {
                std::string path;
                for (const std::string& part : Split(name, "&gt;"))
                    path += (path.empty() ? "" : "/") + part;
                const auto found = paths.find(path);
                EXPECT_NE(found, paths.end()) << "no menu item " << path;
                if (found != paths.end())
                    items.push_back(&found->second);
                ++quoted;
            } else if (!key.empty()) {
                // A bare item name with its key: some menu item of that name.
                for (const auto& [p, item] : paths)
                    if (p == name || (p.size() > name.size() && p.compare(p.size() - name.size() - 1, std::string::npos,
                                                                           "/" + name) == 0))
                        items.push_back(&item);
                EXPECT_FALSE(items.empty()) << "no menu item " << name;
            }
            if (key.empty() || !LooksLikeKey(key) || items.empty())
                continue;
            const bool shown = std::any_of(items.begin(), items.end(), [&](const Item* i) {
                return i->key == KeyOf(key) && AcceleratorOf(key) == i->id;
            });
            EXPECT_TRUE(shown) << key << " is not the key of " << name;
        }
    }
    EXPECT_GT(quoted, 10);
}

TEST(HelpPages, ShortcutTableRowsAreTheAcceleratorsOfTheItemsTheyName)
{
    std::map<unsigned, std::vector<std::string>> names; // id -> item names
    for (const auto& [path, item] : MenuPaths())
        if (item.id)
            names[item.id].push_back(path.substr(path.rfind('/') + 1));
    const std::string text = Read(kHelp / "Vellumix" / "keys.html");
    const std::regex row(R"(<tr><td>([^<]*)</td><td>([^<]*)</td></tr>)");
    int rows = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it) {
        SCOPED_TRACE(it->str());
        const std::vector<std::string> keys = Split((*it)[1], "/");
        const std::vector<std::string> items = Split((*it)[2], "/");
        if (!std::all_of(keys.begin(), keys.end(), LooksLikeKey))
            continue; // a gesture ("Space를 누른 채 끌기"), not an accelerator
        ++rows;
        ASSERT_EQ(keys.size(), items.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const unsigned id = AcceleratorOf(keys[i]);
            EXPECT_NE(id, 0u) << keys[i] << " is no accelerator";
            const std::vector<std::string>& named = names[id];
            EXPECT_NE(std::find(named.begin(), named.end(), items[i]), named.end())
                << keys[i] << " does not send " << items[i];
        }
    }
    EXPECT_GE(rows, 8);
}
