// Names and icons of the history codes, as the History panel shows them.
#include "image/undo.h"

// Each row gives a code, an icon number and a display name. The check below ties the row order to
// the enumerators' values: UNDO_PASTE sits in row 6 and so must equal 6. Icon numbers are free of
// that rule. They may repeat, as 1 does for the filters, and they do not follow the row order:
// UNDO_GUIDE has 34 and the next row 23.
constexpr UndoActionInfoEntry UndoActionInfo[kUndoActionCount] = {
    {UNDO_INVALID, 0, "<<invalid>>"},
    {UNDO_ORIGINAL_IMAGE, 0, "<< 원본 이미지 >>"},
    {UNDO_NEW_IMAGE, 0, "<< 새로운 이미지 >>"},
    {UNDO_IMAGE, 0, "Image"},
    {UNDO_IMAGE_MOD, 0, "IMAGE_MOD"},
    {UNDO_MASK, 0, "Mask"},
    {UNDO_PASTE, 1, "붙여넣기"},
    {UNDO_COPY_IMAGE, 1, "이미지 복사"},
    {UNDO_SELECT_RECT, 2, "[영역선택] 사각형"},
    {UNDO_SELECT_ELLIPSE, 3, "[영역선택] 타원"},
    {UNDO_SELECT_POLYGON, 4, "[영역선택] 다각형"},
    {UNDO_SELECT_LASSO, 5, "[영역선택] 자유곡선"},
    {UNDO_SELECT_WAND, 6, "[영역선택] 마술봉"},
    {UNDO_SELECT_ALL, 1, "전체영역 선택"},
    {UNDO_SELECT_NONE, 1, "선택영역 해제"},
    {UNDO_SELECT_INVERSE, 1, "선택영역 반전"},
    {UNDO_SELECT_FEATHER, 1, "선택영역 후림"},
    {UNDO_SELECT_BORDER, 1, "선택영역 경계 두께 조정"},
    {UNDO_SELECT_EXPAND, 1, "선택영역 확장"},
    {UNDO_SELECT_CONTRACT, 1, "선택영역 축소"},
    {UNDO_SELECT_MOVE, 7, "선택영역 이동"},
    {UNDO_PENCIL, 8, "[브러시] 연필 도구"},
    {UNDO_BRUSH, 9, "[브러시] 브러시 도구"},
    {UNDO_ERASER, 10, "[브러시] 지우개 도구"},
    {UNDO_AIRBRUSH, 11, "[브러시] 에어 브러시 도구"},
    {UNDO_STAMP, 12, "[브러시] 영역복사(도장 도구)"},
    {UNDO_EFFECT_BRUSH, 13, "[브러시] 특수효과"},
    {UNDO_BLUR_BRUSH, 14, "[브러시] 흐림"},
    {UNDO_SHARPEN_BRUSH, 15, "[브러시] 선명"},
    {UNDO_LIGHTEN, 16, "[브러시] 밝기"},
    {UNDO_DARKEN, 17, "[브러시] 태우기"},
    {UNDO_SMUDGE, 18, "[브러시] 문지르기 도구"},
    {UNDO_GRADIENT, 19, "그래디언트 도구"},
    {UNDO_BUCKET, 20, "채우기 도구"},
    {UNDO_SEL_RESIZE, 21, "선택영역 크기 변경"},
    {UNDO_SEL_ROTATE, 21, "선택영역 회전"},
    {UNDO_SEL_SKEW_H, 21, "선택영역 수평 변형"},
    {UNDO_SEL_SKEW_V, 21, "선택영역 수직 변형"},
    {UNDO_SEL_DISTORT, 21, "선택영역 자유 변형"},
    {UNDO_CROP, 22, "이미지 자르기"},
    {UNDO_IMAGE_SCALE, 30, "Image scale"},
    {UNDO_RESIZE_IMAGE, 1, "이미지 크기 변경"},
    {UNDO_RESIZE_CANVAS, 1, "판형 크기 변경"},
    {UNDO_ROTATE_CANVAS, 1, "판형 회전"},
    {UNDO_GUIDE, 34, "Guide"},
    {UNDO_TEXT_MASK, 23, "문자 입력"},
    {UNDO_FILL_AREA, 1, "영역 채우기"},
    {UNDO_CLEAR_AREA, 1, "영역 지우기"},
    {UNDO_FLIP_SELECTION_HORZ, 1, "선택영역 수평 대칭"},
    {UNDO_FLIP_SELECTION_VERT, 1, "선택영역 수직 대칭"},
    {UNDO_FILTER_BLUR, 1, "[필터] 흐리게"},
    {UNDO_FILTER_GAUSSIAN_BLUR, 1, "[필터] 흐리게-가우시안"},
    {UNDO_FILTER_CUBISM, 1, "[필터] 사각형화"},
    {UNDO_FILTER_MOTION_BLUR, 1, "[필터] 흐리게-모션"},
    {UNDO_FILTER_OLD_PHOTO, 1, "[필터] 옛날 사진 효과"},
    {UNDO_FILTER_COLORIZE, 1, "[필터] 색상입히기"},
    {UNDO_FILTER_REDUCE_COLORS, 1, "[필터] 색상 개수 지정"},
    {UNDO_FILTER_GLASS_TILE, 1, "[필터] 유리 타일"},
    {UNDO_FILTER_PAPER_TILE, 1, "[필터] 종이 조각 효과"},
    {UNDO_FILTER_THRESHOLD, 1, "[필터] 쓰레쉬 홀드"},
    {UNDO_FILTER_POSTERIZE, 1, "[필터] 포스터 효과"},
    {UNDO_FILTER_GAMMA, 1, "[필터] 감마"},
    {UNDO_FILTER_BRIGHTNESS_CONTRAST, 1, "[필터] 밝기/대비"},
    {UNDO_FILTER_HUE_SATURATION, 1, "[필터] 색조/채도"},
    {UNDO_FILTER_MEDIAN, 1, "[필터] 메디안"},
    {UNDO_FILTER_ADD_NOISE, 1, "[필터] 노이즈 효과"},
    {UNDO_FILTER_SHARPEN, 1, "[필터] 선명하게"},
    {UNDO_FILTER_UNSHARP_MASK, 1, "[필터] Unsharp mask"},
    {UNDO_FILTER_CHANNEL_SHIFT, 1, "[필터] 채널 이동"},
    {UNDO_FILTER_MAXIMUM, 1, "[필터] 최대화"},
    {UNDO_FILTER_MINIMUM, 1, "[필터] 최소화"},
    {UNDO_FILTER_USER, 1, "[필터] 사용자 정의"},
    {UNDO_FILTER_SPREAD, 1, "[필터] 흩뿌림"},
    {UNDO_FILTER_SOLARIZE, 1, "[필터] 솔라라이즈"},
    {UNDO_FILTER_EMBOSS, 1, "[필터] 돋을새김 무늬"},
    {UNDO_FILTER_COLOR_EMBOSS, 1, "[필터] 색상 돋을새김 무늬"},
    {UNDO_FILTER_FIBERS, 1, "[필터] 섬유 효과"},
    {UNDO_FILTER_LEVELS, 1, "[필터] 레벨"},
    {UNDO_FILTER_CURVES, 1, "[필터] 커브"},
    {UNDO_FILTER_PIXEL_SHIFT, 1, "[필터] 픽셀 이동"},
    {UNDO_FILTER_COLOR_CORRECTION, 1, "[필터] 색감 수정"},
    {UNDO_FILTER_COLOR_BALANCE, 1, "[필터] 색상 밸런스"},
    {UNDO_FILTER_CURTAIN, 1, "[필터] Curtain"},
    {UNDO_FILTER_DESPECKLE, 1, "[필터] 잡티 제거"},
    {UNDO_FILTER_DESATURATE, 1, "[필터] 색조 제거"},
    {UNDO_FILTER_EQUALIZE, 1, "[필터] 평균화"},
    {UNDO_FILTER_INVERT, 1, "[필터] 색 반전"},
    {UNDO_FILTER_REMOVE_SCRATCHES, 1, "[필터] 흠집 제거"},
    {UNDO_FILTER_SOBEL, 1, "[필터] 소벨"},
    {UNDO_FILTER_NORMALIZE, 1, "[필터] 정규분포화"},
    {UNDO_FILTER_CAMERA_ENHANCE, 1, "[필터] 디지털카메라 화질향상"},
    {UNDO_MISC, 41, "Misc"},
    {UNDO_COLOR_MODE, 1, "색상 모드 변경"},
};

// A code is its row's index: a row added, dropped or moved without its
// enumerator (or the reverse) stops the build here.
consteval bool RowsFollowHistoryCodes()
{
    // The first row out of place ends the check. If rows 6 and 7 were swapped, row 6 would hold
    // code 7 and the result would be false.
    for (int i = 0; i < kUndoActionCount; ++i)
        if (UndoActionInfo[i].nCode != i)
            return false;
    return true;
}
// Passing also proves that the codes are unique and run from 0 to kUndoActionCount - 1 without
// gaps, so the first match in the lookups below is the only one.
static_assert(RowsFollowHistoryCodes());

// Returns the name as a string of the caller's own. Code 0 is a real row and gives "<<invalid>>",
// while a code outside the table, such as -1, gives an empty string.
std::string GetUndoActionName(int code)
{
    // Searching by value instead of indexing with code means that a negative or too large code
    // matches nothing and cannot read outside the table.
    for (const UndoActionInfoEntry& e : UndoActionInfo)
        if (e.nCode == code)
            return e.name;
    return std::string();
}

// Works like GetUndoActionName but yields the icon number. Different codes may share one:
// UNDO_SEL_RESIZE, UNDO_SEL_ROTATE and the other selection transforms give 21.
int GetUndoActionIcon(int code)
{
    for (const UndoActionInfoEntry& e : UndoActionInfo)
        if (e.nCode == code)
            return e.nIcon;
    // The first six rows, UNDO_INVALID to UNDO_MASK, also carry icon 0, so a caller cannot tell an
    // unknown code from one of these by the icon alone.
    return 0;
}
