// Menus and the accelerator table of the program, as data.
// A menu is a flat list: Popup opens a pop-up (its items follow), End closes
// the innermost open pop-up, Separator and Item are its entries. In texts '&'
// marks the mnemonic and '\t' separates the shortcut text.
#pragma once

namespace menus {

enum class Kind { Popup, Item, Separator, End };

struct Entry {
    Kind kind;
    unsigned id;
    const char* text;
};

#define P(t) {Kind::Popup, 0, t}
#define I(i, t) {Kind::Item, i, t}
#define S {Kind::Separator, 0, nullptr}
#define E {Kind::End, 0, nullptr}

// The recent-file placeholder, expanded from the recent-file list when its menu opens.
inline constexpr unsigned kRecentFilePlaceholder = 57616;

// Menu 128: the main frame without a document window.
inline constexpr Entry kMenu128[] = {
    P("파일(&F)"),
        I(57600, "새 이미지(&N)\tCtrl+N"), I(57601, "열기(&O)...\tCtrl+O"),
        I(30140, "이미지 탐색 상자에서 열기(&B)..."), S,
        I(30226, "스캐너/디지털 카메라 촬영..."), I(30227, "스캐너/디지털 카메라 선택..."), S,
        I(30089, "색상 관리(&M)..."), I(30091, "환경설정(&F)..."), S,
        I(57616, "Recent File"), S,
        I(57665, "끝내기(&X)\tCtrl+Q"),
    E,
    P("편집(&E)"),
        I(30082, "새 이미지로 붙여넣기(&P)\tCtrl+V"), I(30099, "클립보드 내용 지우기(&C)"),
    E,
    P("갈무리(&P)"),
        I(30070, "전체 화면(&F)"), I(30075, "활성 클라이언트(&C)"), I(30076, "활성 윈도우(&W)"),
        I(30071, "선택된 객체(&O)"), I(30072, "선택된 영역(&R)"), I(30225, "선택된 메뉴(&N)"),
        I(30224, "마우스 커서(&M)"), S, I(30074, "갈무리 설정(&T)..."),
    E,
    P("보기(&V)"),
        I(57648, "새 창에 열기(&N)\tShift+W"), S,
        I(30063, "확대(&I)\tCtrl+Space"), I(30064, "축소(&O)\tCtrl+Alt+Space"),
        I(30066, "실제 크기(&P)\tCtrl+Alt+0"), I(30065, "화면에 맞춤(&F)\tCtrl+0"), S,
        I(30067, "눈금자 표시(&R)\tCtrl+R"), I(30068, "격자(&G)"), I(30069, "격자에 맞춤(&S)"), S,
        I(30129, "슬라이드 쇼(&H)..."),
    E,
    P("도움말(&H)"),
        I(57664, "벨루믹스 정보(&A)..."), I(57670, "벨루믹스 도움말(&H)..."),
    E,
};

// Menu 129: document windows.
inline constexpr Entry kMenu129[] = {
    P("파일(&F)"),
        I(57600, "새 이미지(&N)\tCtrl+N"), I(57601, "열기(&O)...\tCtrl+O"), I(57602, "닫기(&C)\tCtrl+W"), S,
        I(57603, "저장(&S)\tCtrl+S"), I(57604, "다른 이름으로 저장(&A)..."), S,
        I(30093, "앨범 열기(&B)..."), I(30094, "앨범으로 추가(&D)..."), S,
        I(30226, "스캐너/디지털 카메라 촬영"), I(30227, "스캐너/디지털 카메라 선택"), S,
        P("인쇄(&P)"),
            I(57607, "일반 인쇄(&P)...\tCtrl+P"), I(30125, "증명 사진 인쇄..."), I(30121, "포토 스티커 인쇄..."),
            I(30123, "명함 인쇄..."), I(30122, "CD 라벨 인쇄..."), I(30124, "달력 인쇄..."),
            I(30126, "카드 인쇄..."), I(30128, "액자 인쇄..."), I(30127, "선물 상자 인쇄..."), S,
            I(57610, "일괄 인쇄..."), I(57611, "타일 인쇄..."),
        E,
        I(57609, "인쇄 미리 보기(&V)..."), I(57606, "프린터 설정(&R)..."), S,
        I(30203, "색상 관리(&M)..."), I(30212, "환경설정(&F)..."), S,
        I(57616, "Recent File"), S,
        I(57665, "끝내기(&X)\tCtrl+Q"),
    E,
    P("편집(&E)"),
        I(57643, "실행 취소(&U)\tCtrl+Z"), I(57644, "반복(&R)\tCtrl+Shift+Z"), S,
        I(57635, "잘라내기(&T)\tCtrl+X"), I(57634, "복사(&C)\tCtrl+C"),
        P("붙여넣기(&P)"),
            I(30082, "새 창으로(&N)\tCtrl+V"), I(30084, "현재의 창으로(&S)\tCtrl+E"),
        E,
        I(30090, "지우기(&L)\tDel"), S,
        I(30050, "채우기(&F)..."), I(30088, "외곽선 칠하기(&O)"), S,
        I(30096, "브러시 편집(&B)..."), I(30097, "패턴 편집(&A)..."), I(30223, "그레디언트 편집(&D)..."), S,
        I(30151, "클립보드에 복사(&Y)\tCtrl+Shift+C"), I(30152, "클립보드로부터 붙여넣기(&S)\tCtrl+Shift+V"), S,
        P("비우기(&G)"),
            I(30098, "실행 취소(&U)"), I(30099, "클립보드(&C)"), I(30100, "명령 목록(&H)"), I(30101, "전체(&A)"),
        E,
    E,
    P("이미지(&I)"),
        I(30012, "이미지 크기 변경(&S)..."), I(30013, "판형 크기 변경(&C)..."), S,
        I(30006, "퍈형 90도 왼쪽으로 회전(&L)"), I(30007, "판형 90도 오른쪽으로 회전(&R)"),
        I(30008, "판형 180도 회전(&D)"), S,
        I(30109, "판형 수평 대칭(&O)"), I(30110, "판형 수직 대칭(&T)"),
        I(30009, "선택 영역 수평 대칭(&H)"), I(30010, "선택 영역 수직 대칭(&V)"), S,
        I(30011, "선택 영역 자르기(&P)"),
    E,
    P("색상(&C)"),
        P("모드(&O)"),
            I(30144, "비트맵(1 비트)"), I(30145, "16 컬러(4 비트)"), I(30147, "그레이스케일(8 비트)"),
            I(30146, "256 컬러(8 비트)"), I(30148, "RGB 컬러(24 비트)"),
        E,
        S,
        I(30025, "레벨(&L)...\tCtrl+L"), I(30026, "커브(&V)...\tCtrl+M"), I(30035, "색상 밸런스(&R)...\tCtrl+B"),
        I(30027, "밝기/대비(&B)..."), S,
        I(30034, "감마(&G)..."), I(30028, "색조/채도(&U)...\tCtrl+U"), I(30029, "색조 제거(&A)\tShift+Ctrl+U"), S,
        I(30019, "색 반전(&I)\tCtrl+I"), I(30018, "평균화(&E)"), I(30104, "정규 분포화(&M)"),
        I(30021, "쓰레쉬홀드(&T)..."), I(30020, "포스터 효과(&P)..."), S,
        I(30095, "색감 수정(&N)..."), S,
        I(30080, "사용된 색상 개수(&N)..."), I(30149, "팔레트 편집(&P)..."), S,
        I(30092, "이미지 합성(&M)..."), I(30119, "디지털 카메라 화질 향상(&D)..."),
    E,
    P("선택(&S)"),
        I(30056, "전체 선택(&A)\tCtrl+A"), I(30057, "선택 해제(&D)\tCtrl+D"), I(30059, "선택 반전(&I)\tShift+Ctrl+I"), S,
        I(30060, "선택된 경계 후림 조정(&F)...\tAlt+Ctrl+D"), I(30134, "선택된 경계 두께 조정(&B)..."),
        I(30061, "선택영역 확장(&E)..."), I(30062, "선택영역 축소(&C)..."),
    E,
    P("필터(&F)"),
        P("흐리게"),
            I(30002, "흐리게(&B)"), I(30003, "흐리게-가우시안(&G)..."), I(30001, "흐리게-모션(&M)..."),
        E,
        P("노이즈"),
            I(30102, "흠집 제거(&D)"), I(30038, "노이즈 효과(&N)..."), I(30037, "메디안"), I(30120, "잡티 제거(&R)"),
        E,
        P("선명하게"),
            I(30039, "선명하게(&S)..."), I(30040, "언샤프 마스크(&U)"),
        E,
        P("색상 효과(&C)"),
            I(30030, "색상 입히기(&C)..."), I(30004, "옛날 사진 효과(&O)..."), I(30047, "솔라라이즈..."),
            I(30042, "채널이동..."),
        E,
        P("변형(&D)"),
            I(30032, "유리 타일(&G)..."), I(30105, "픽셀 이동(&S)..."), I(30033, "종이 조각 효과(&P)..."),
        E,
        P("스타일화(&S)"),
            I(30079, "색상 돋을새김 무늬(&C)..."), I(30078, "돋을새김 무늬(&E)..."), I(30046, "흩뿌림(&R)..."),
            I(30000, "사각형화(&C)..."), I(30081, "섬유 효과(&T)..."),
        E,
        P("기타(&O)"),
            I(30045, "사용자 정의(&C)..."), I(30043, "최대화(&M)..."), I(30044, "최소화(&N)..."), I(30103, "소벨(&S)"),
        E,
    E,
    P("갈무리(&P)"),
        I(30070, "전체 화면(&F)"), I(30075, "활성 클라이언트(&C)"), I(30076, "활성 윈도우(&W)"),
        I(30071, "선택된 객체(&O)"), I(30072, "선택된 영역(&R)"), I(30225, "선택된 메뉴(&N)"),
        I(30224, "마우스 커서(&M)"), S, I(30074, "갈무리 설정(&T)..."),
    E,
    P("보기(&V)"),
        I(57648, "새 창에 열기(&N)\tShift+W"), S,
        I(30063, "확대(&I)\tCtrl+Space"), I(30064, "축소(&O)\tCtrl+Alt+Space"),
        I(30066, "실제 크기(&P)\tCtrl+Alt+0"), I(30065, "화면에 맞춤(&F)\tCtrl+0"), S,
        I(30067, "눈금자 표시(&R)\tCtrl+R"), I(30068, "격자(&G)"), I(30069, "격자에 맞춤(&S)"), S,
        I(30129, "슬라이드 쇼(&H)..."), I(65535, "배경 화면 설정(&B)"),
    E,
    P("윈도우(&W)"),
        I(57650, "계단식 배열(&C)"), I(57651, "바둑판식 배열(&T)"), I(57649, "아이콘 배열(&I)"),
        I(30108, "전체 닫기(&A)"), S,
        I(30135, "그리기 도구 상자(&D)"), I(30136, "색상 상자(&P)"), I(30140, "이미지 탐색 상자(&B)"),
        I(30143, "명령 사용 내역 상자(&H)"), I(30139, "도우미 상자(&H)"), S,
        I(59392, "기본 도구 모음(&M)"), I(59393, "상태 표시줄(&S)"),
    E,
    P("도움말(&H)"),
        I(57664, "벨루믹스 정보(&A)..."), I(57670, "벨루믹스 도움말(&H)..."),
    E,
};

// Drop-down menus of the main toolbar; each holds one pop-up.
inline constexpr Entry kMenu134[] = {
    P("_POPUP_"), I(57616, "Recent File"), E,
};
inline constexpr Entry kMenu197[] = {
    P("_POPUP_"),
        I(30082, "새 창으로"), I(30084, "현재의 창으로"), S, I(30152, "클립보드로부터 붙여넣기"),
    E,
};
inline constexpr Entry kMenu268[] = {
    P("_POPUP_"),
        I(57607, "일반 인쇄(&R)..."), I(30125, "증명 사진 인쇄(&R)..."), I(30121, "포토 스티커 인쇄(&S)..."),
        I(30123, "명함 인쇄(&U)..."), I(30122, "CD 라벨 인쇄(&D)..."), I(30124, "달력 인쇄(&L)..."),
        I(30126, "카드 인쇄(&C)..."), I(30128, "액자 인쇄(&F)..."), I(30127, "선물 상자 인쇄(&G)..."), S,
        I(57610, "일괄 인쇄(&B)..."), I(57611, "타일 인쇄(&T).."),
    E,
};

#undef P
#undef I
#undef S
#undef E

struct Accelerator {
    const char* key; // in QKeySequence's portable text form
    unsigned id;
};

// Accelerator table 128, the one table of the whole program.
// Ctrl+Space and Ctrl+Alt+Space are often taken by input methods (Hangul
// toggling); the IME then sees them first and the zoom keys do nothing.
inline constexpr Accelerator kAccel128[] = {
    {"Ctrl+0", 30065},         {"Ctrl+Alt+0", 30066},     {"Ctrl+A", 30056},       {"Ctrl+B", 30035},
    {"Ctrl+C", 57634},         {"Ctrl+Shift+C", 30151},   {"Ctrl+D", 30057},       {"Ctrl+E", 30084},
    {"Ctrl+I", 30019},         {"Ctrl+Shift+I", 30059},   {"Ctrl+L", 30025},       {"Ctrl+M", 30026},
    {"Ctrl+N", 57600},         {"Ctrl+O", 57601},         {"Ctrl+P", 57607},       {"Ctrl+Q", 57665},
    {"Ctrl+R", 30067},         {"Ctrl+S", 57603},         {"Ctrl+U", 30028},       {"Ctrl+Shift+U", 30029},
    {"Ctrl+V", 30082},         {"Ctrl+Shift+V", 30152},   {"Alt+Backspace", 57643}, {"Del", 30090},
    {"F5", 30160},             {"F6", 57680},             {"Shift+F6", 57681},     {"Ctrl+Ins", 57634},
    {"Shift+Ins", 57637},      {"Ctrl+Space", 30063},     {"Ctrl+Alt+Space", 30064}, {"Ctrl+W", 57602},
    {"Ctrl+X", 57635},         {"Ctrl+Z", 57643},         {"Ctrl+Shift+Z", 57644},
};

// Commands that nothing handles; they always show disabled.
inline constexpr unsigned kUnhandledCommands[] = {
    30011, 30068, 30069, 30088, 30089, 30091, 30093, 30094, 30097, 30098, 30100, 30101,
    30121, 30122, 30123, 30124, 30125, 30126, 30127, 30128, 30129, 57610, 57611, 65535,
};

} // namespace menus
