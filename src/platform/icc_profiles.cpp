/*
 * Finds ICC profiles on disk and checks them with Little CMS. SystemIccFolders gives candidate
 * folders, ListIccProfiles walks such folders and passes each new profile file to
 * ReadIccProfileInfo, which opens it and fills in its details. CheckIccTransform stands apart: it
 * builds a transform between two profiles only to learn whether that works. Failures come back as
 * false, with a Korean message for the user where the caller passed an error string.
 */
#include "platform/icc_profiles.h"
#include "platform/utf8.h"

#include <lcms2.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Owns an open profile and closes it on every return path. Copying is deleted because two owners
// would close the same handle twice.
class ProfileHandle {
public:
    explicit ProfileHandle(cmsHPROFILE h) : m_h(h) {}
    ~ProfileHandle()
    {
        if (m_h)
            cmsCloseProfile(m_h);
    }
    ProfileHandle(const ProfileHandle&) = delete;
    ProfileHandle& operator=(const ProfileHandle&) = delete;
    cmsHPROFILE get() const { return m_h; }

private:
    cmsHPROFILE m_h;
};

std::string ToUtf8(const std::wstring& text)
{
    std::string out;
    // Each wchar_t is taken as a whole code point, which fits a 32-bit wchar_t as on Linux;
    // surrogate pairs are not joined.
    for (wchar_t wc : text)
        AppendUtf8(out, static_cast<char32_t>(wc));
    return out;
}

std::string Description(cmsHPROFILE h)
{
    // Called twice: first without a buffer for the size in bytes, then to fill one of that size.
    // The size counts the terminator, which the loop below strips along with trailing spaces.
    const cmsUInt32Number n = cmsGetProfileInfo(h, cmsInfoDescription, "en", "US", nullptr, 0);
    if (n < sizeof(wchar_t))
        return {};
    std::wstring text(n / sizeof(wchar_t), L'\0');
    cmsGetProfileInfo(h, cmsInfoDescription, "en", "US", text.data(), n);
    while (!text.empty() && (text.back() == L'\0' || text.back() == L' '))
        text.pop_back();
    return ToUtf8(text);
}

std::string DamagedText(const std::string& path)
{
    return "색상 프로필 \"" + fs::path(path).filename().string()
        + "\"이(가) 손상되었거나 ICC 프로필이 아니어서 읽을 수 없습니다.";
}

// A profile some transform can use: one of the intents in one of the directions.
bool Usable(cmsHPROFILE h)
{
    for (cmsUInt32Number intent : {INTENT_PERCEPTUAL, INTENT_RELATIVE_COLORIMETRIC, INTENT_SATURATION,
                                   INTENT_ABSOLUTE_COLORIMETRIC})
        for (cmsUInt32Number dir : {LCMS_USED_AS_INPUT, LCMS_USED_AS_OUTPUT})
            if (cmsIsIntentSupported(h, intent, dir))
                return true;
    return false;
}

bool HasIccExtension(const fs::path& p)
{
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".icc" || ext == ".icm";
}

} // namespace

bool ReadIccProfileInfo(const std::string& path, IccProfileInfo& info, std::string* error)
{
    ProfileHandle h(cmsOpenProfileFromFile(path.c_str(), "r"));
    // The null test comes first, so Usable only gets an open profile. On failure info is left
    // untouched.
    if (!h.get() || !Usable(h.get())) {
        if (error)
            *error = DamagedText(path);
        return false;
    }
    info.path = path;
    info.description = Description(h.get());
    if (info.description.empty())
        info.description = fs::path(path).filename().string();
    info.deviceClass = std::uint32_t(cmsGetDeviceClass(h.get()));
    info.colorSpace = std::uint32_t(cmsGetColorSpace(h.get()));
    return true;
}

std::vector<IccProfileInfo> ListIccProfiles(const std::vector<std::string>& folders)
{
    std::vector<IccProfileInfo> result;
    // Canonical paths across all folders, so a profile reached through a symlink or an overlapping
    // folder is listed once, under the path met first.
    std::set<fs::path> seen;
    for (const std::string& folder : folders) {
        // A fresh error code for each folder: one that is missing or fails midway ends its own
        // walk, and the next is still searched.
        std::error_code ec;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            // Profile folders are shallow; a deep tree is not one.
            if (it.depth() > 3) {
                it.disable_recursion_pending();
                continue;
            }
            std::error_code fileEc;
            if (!it->is_regular_file(fileEc) || !HasIccExtension(it->path()))
                continue;
            const fs::path canonical = fs::weakly_canonical(it->path(), fileEc);
            if (fileEc || !seen.insert(canonical).second)
                continue;
            IccProfileInfo info;
            if (ReadIccProfileInfo(it->path().string(), info))
                result.push_back(std::move(info));
        }
    }
    std::sort(result.begin(), result.end(), [](const IccProfileInfo& a, const IccProfileInfo& b) {
        // The path breaks ties, keeping the order stable between runs when profiles share a
        // description.
        return a.description != b.description ? a.description < b.description : a.path < b.path;
    });
    return result;
}

std::vector<std::string> SystemIccFolders()
{
    std::vector<std::string> folders;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // An unset or empty variable counts as absent, here and for XDG_DATA_DIRS below. Whether the
    // folders exist is not checked.
    if (dataHome && *dataHome)
        folders.push_back(std::string(dataHome) + "/icc");
    else if (home && *home)
        folders.push_back(std::string(home) + "/.local/share/icc");
    if (home && *home)
        folders.push_back(std::string(home) + "/.color/icc");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        // With no colon left, min turns npos into the end of the string. "/a::/b" gives
        // "/a/color/icc" and "/b/color/icc"; the empty piece between the colons is dropped.
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        if (colon > start)
            folders.push_back(dirs.substr(start, colon - start) + "/color/icc");
        start = colon + 1;
    }
    return folders;
}

bool CheckIccTransform(const std::string& source, const std::string& destination, std::string* error)
{
    auto open = [&](const std::string& path) {
        // An empty path stands for the built-in sRGB profile, on either side.
        return path.empty() ? cmsCreate_sRGBProfile() : cmsOpenProfileFromFile(path.c_str(), "r");
    };
    ProfileHandle src(open(source));
    if (!src.get()) {
        if (error)
            *error = DamagedText(source);
        return false;
    }
    ProfileHandle dst(open(destination));
    if (!dst.get()) {
        if (error)
            *error = DamagedText(destination);
        return false;
    }
    // Formats with 1 byte per channel, matched to each profile's colour space. A zero format on
    // either side counts as no transform.
    const cmsUInt32Number inFormat = cmsFormatterForColorspaceOfProfile(src.get(), 1, FALSE);
    const cmsUInt32Number outFormat = cmsFormatterForColorspaceOfProfile(dst.get(), 1, FALSE);
    cmsHTRANSFORM t = inFormat && outFormat
        ? cmsCreateTransform(src.get(), inFormat, dst.get(), outFormat, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE)
        : nullptr;
    if (!t) {
        if (error)
            *error = "색상 프로필 \"" + fs::path(destination.empty() ? source : destination).filename().string()
                + "\"은(는) 이 용도로 쓸 수 없습니다.";
        return false;
    }
    cmsDeleteTransform(t);
    return true;
}
