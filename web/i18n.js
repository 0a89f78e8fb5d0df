// The page's own words in English and Korean: the static texts by their
// data-t key (the English ones are read from index.html itself), and the
// messages the page writes, as functions of what they report.

const number = (lang, n) => n.toLocaleString(lang === "ko" ? "ko-KR" : "en-US");

// Cuts a value typed by the user to a length fit for a message.
export function shown(value) {
  const chars = [...value];
  return chars.length > 16 ? chars.slice(0, 16).join("") + "…" : value;
}

export const kStatic = {
  ko: {
    intro:
      "12&times;12 점으로 된 한글 배너 글자를 한글이나 YM-Roman 글에서 그립니다. 명령 줄의 " +
      "프로그램(<code>muntal --encoding=utf8</code>)이 이 페이지 안에서 돌면서 입력하는 대로 그립니다.",
    "text-label": "한글이나 YM-Roman 글",
    "text-help":
      "줄마다 배너가 하나씩 그려집니다. YM-Roman에서 <code>han-geul</code>은 한글이고, " +
      "<code>-</code>는 음절을 끊으며, <code>[USA]</code>는 쓴 그대로 남습니다. <code>//</code>로 " +
      "시작하는 줄은 프로그램 입력에서처럼 옵션 줄입니다.",
    "banner-heading": "배너",
    "theme-label": "화면 색",
    "theme-system": "시스템 설정대로",
    "theme-light": "밝게",
    "theme-dark": "어둡게",
    "zoom-label": "확대",
    "full-screen": "전체 화면",
    copy: "글 복사",
    "copy-html": "HTML 복사",
    "copy-ansi": "터미널용 복사",
    "copy-image": "그림 복사",
    "download-txt": ".txt 내려받기",
    "download-svg": ".svg 내려받기",
    "download-png": ".png 내려받기",
    "copy-link": "링크 복사",
    "actions-label": "복사와 내려받기",
    "forms-legend": "모양",
    "settings-legend": "설정",
    "width-label": "너비",
    "width-unit": "(칸, 14&ndash;256)",
    "fit-label": "창에 맞춤",
    "ink-label": "잉크 문자",
    "align-label": "정렬",
    "align-left": "왼쪽",
    "align-center": "가운데",
    "align-right": "오른쪽",
    "color-label": "색",
    "color-pick-label": "고른 색",
    "wrap-label": "줄 나눔",
    "wrap-char": "아무 글자에서",
    "wrap-word": "낱말 사이에서",
    "spacing-label": "글자 간격",
    "spacing-cell": "고른 칸",
    "spacing-proportional": "글자마다 제 너비",
    "letter-spacing-label": "글자 사이",
    "line-gap-label": "줄 사이 빈 줄",
    "wrap-help":
      "배너의 덩어리는 들어가지 않는 글자 앞에서, 또는 그 낱말 앞에서 끝납니다. 글자마다 가장 " +
      "넓은 음절만 한 칸을 차지하거나, 제 너비만 차지하고 사이에 빈 칸 하나를 둡니다. 글자 사이는 두 " +
      "글자 사이에 점을 더(또는 덜) 두고, 줄 사이 빈 줄은 배너의 두 줄 사이에 두는 빈 줄 수입니다.",
    "gradient-label": "그라데이션",
    "gradient-none": "없음",
    "gradient-horizontal": "가로",
    "gradient-vertical": "세로",
    "gradient-diagonal": "대각선",
    "gradient-pick-label": "그라데이션의 끝 색",
    "gradient-block-label": "덩어리마다",
    "background-label": "바탕",
    "background-default": "흰 종이",
    "background-custom": "고른 색",
    "background-none": "없음",
    "background-pick-label": "고른 바탕색",
    "color-depth-label": "터미널 색",
    "color-depth-24": "24비트",
    "color-depth-256": "256색",
    "color-depth-16": "16색",
    "color-depth-help":
      "터미널용 복사의 이스케이프가 쓸 수 있는 색입니다. 대부분의 터미널은 24비트, " +
      "오래된 터미널은 256색이나 16색입니다.",
    "png-scale-label": "PNG 크기",
    "png-scale-2": "점 하나에 2 px",
    "png-scale-4": "점 하나에 4 px",
    "png-scale-8": "점 하나에 8 px",
    "png-scale-16": "점 하나에 16 px",
    "png-scale-32": "점 하나에 32 px",
    "gradient-help":
      "그라데이션은 위의 색(기본은 검정)에서 여기서 고른 색으로 배너의 너비를 따라 가로로, " +
      "줄을 따라 세로로, 또는 대각선으로 바뀝니다. 덩어리마다를 고르면 배너 대신 각 덩어리의 너비에 걸칩니다.",
    "background-help": "각 덩어리의 점 뒤에 까는 색입니다. 없음을 고르면 SVG와 PNG 그림의 바탕이 투명합니다.",
    "png-scale-help":
      ".png 내려받기와 그림 복사에서 점 하나의 픽셀 수입니다(그림 하나에 다 들어가지 " + "않는 큰 배너는 더 적습니다).",
    "effects-legend": "효과",
    "border-label": "테두리",
    "border-none": "없음",
    "border-single": "홑줄",
    "border-double": "겹줄",
    "border-rounded": "둥근 모서리",
    "border-heavy": "굵은 줄",
    "border-dots": "점",
    "padding-label": "테두리 안 여백",
    "border-color-label": "테두리 색",
    "border-color-pick-label": "고른 테두리 색",
    "effect-color-ink": "잉크와 같게",
    "effect-color-custom": "고른 색",
    "shadow-label": "그림자",
    "shadow-none": "없음",
    "shadow-ink-label": "그림자 문자",
    "shadow-color-label": "그림자 색",
    "shadow-color-pick-label": "고른 그림자 색",
    "rotate-label": "돌리기",
    "vertical-label": "쓰기 방향",
    "vertical-none": "가로쓰기",
    "vertical-mixed": "세로쓰기, 라틴 문자는 눕혀서",
    "vertical-upright": "세로쓰기, 모두 바로 세워서",
    "bold-label": "굵게",
    "outline-label": "윤곽만",
    "flip-label": "위아래 뒤집기",
    "flop-label": "좌우 뒤집기",
    "crop-label": "빈 곳 잘라내기",
    "effects-help":
      "효과는 이 차례로 점을 바꿉니다: 굵게, 윤곽만, 위아래 뒤집기, 좌우 뒤집기, 돌리기, " +
      "빈 곳 잘라내기, 그다음 그림자(고른 문자로, 비우면 잉크 문자로 그립니다)와 배너의 줄마다 두르는 " +
      "테두리, 그 안의 빈 점입니다.",
    "vertical-help":
      "세로로 쓰면 줄마다 위에서 아래로 읽는 세로줄이 되고, 세로줄은 오른쪽에서 왼쪽으로 " +
      "놓입니다. 라틴 문자와 숫자는 눕히거나 바로 세워 둡니다.",
    "latin-label": "라틴 문자 단어는 그대로",
    "modern-label": "현대 한글 음절 모두",
    reset: "기본값으로",
    "ink-help": "문자 하나입니다. 한처럼 넓은 문자를 쓰면 점 하나가 두 칸을 차지합니다.",
    "modern-help":
      "YM-Roman으로 현대 한글 음절 11,172자를 모두 쓸 수 있습니다. 예를 들어 " +
      "<code>ttom</code>은 똠입니다. 끄면 KS X 1001의 2,350자만 그립니다.",
    "align-help": "정렬은 배너의 각 덩어리를 너비 안에서 어디에 둘지 정합니다.",
    "color-help":
      "점의 색입니다. 흰 종이 위에 그리고, 밝은 색은 어두운 종이 위에 그립니다. " +
      "내려받기와 복사에도 같은 색이 들어갑니다.",
    footer:
      "글꼴은 백묵 굴림 12(한글)와 시노노메 고딕 12(기호, 숫자, 라틴 문자)로 만들었습니다. " +
      "기본값과 다른 글과 설정은 이 페이지 주소의 <code>#</code> 뒤에 남으므로 링크로 배너를 " +
      "나눌 수 있습니다. 아무것도 어디로 보내지 않습니다.",
  },
};

// Labels of the choices built by the page.
export const kLabels = {
  en: {
    "form-text": "Full height",
    "form-half": "Half height",
    "form-braille": "Braille",
    "form-quadrant": "Quadrant",
    "form-svg": "SVG image",
    "color-": "default",
    "color-rainbow": "rainbow",
    "color-custom": "chosen colour",
    bright: (name) => `bright ${name}`,
    black: "black",
    red: "red",
    green: "green",
    yellow: "yellow",
    blue: "blue",
    magenta: "magenta",
    cyan: "cyan",
    white: "white",
    "banner-of": (text) => `Banner of the text: ${text}`,
    switch: "한국어",
  },
  ko: {
    "form-text": "보통 높이",
    "form-half": "반 높이",
    "form-braille": "점자",
    "form-quadrant": "사분 블록",
    "form-svg": "SVG 그림",
    "color-": "기본",
    "color-rainbow": "무지개",
    "color-custom": "고른 색",
    bright: (name) => `밝은 ${name}`,
    black: "검정",
    red: "빨강",
    green: "초록",
    yellow: "노랑",
    blue: "파랑",
    magenta: "자홍",
    cyan: "청록",
    white: "흰색",
    "banner-of": (text) => `글의 배너: ${text}`,
    switch: "English",
  },
};

// The messages the page writes.
export const kMessages = {
  en: {
    meter: (line, bytes, limit) => `Line ${number("en", line)}: ${number("en", bytes)} of ${number("en", limit)} bytes`,
    meterOver: (line, bytes, limit) =>
      `Line ${number("en", line)}: ${number("en", bytes)} bytes, over the limit of ${number("en", limit)}`,
    tooLong: (line, bytes, limit) =>
      `Line ${number("en", line)} is ${number("en", bytes)} bytes long, more than the ` +
      `${number("en", limit)} bytes that muntal reads as one line (about ${number("en", Math.floor(limit / 3))} ` +
      "Hangul syllables, or as many Latin letters), so it and the lines after it are not drawn. " +
      "Start a new line with Enter: each line is a banner of its own.",
    loading: "Loading muntal…",
    programSays: (text) => `muntal says: ${text}`,
    optionLine: "The program stopped at an option line of the text.",
    failed: "muntal failed.",
    tooBigPicture:
      "This banner is too large for one picture, even at one pixel a dot: download the .svg, " +
      "or draw fewer lines at a time.",
    noFullScreen: "This browser did not show the banner on the full screen.",
    tooBig:
      "This banner is too large for the memory this browser gives the page; the banner above is " +
      "the last one drawn. Draw fewer lines at a time, or run muntal on the command line, which draws any length.",
    widthEmpty: "Width: type a number of columns from 14 to 256, or tick “fit the window”.",
    widthNotNumber: (v) => `Width “${shown(v)}” is not a number: type whole columns from 14 to 256.`,
    widthSmall: (v) => `Width ${shown(v)} is too narrow: a banner takes 14 to 256 columns.`,
    widthLarge: (v) => `Width ${shown(v)} is too wide: a banner takes 14 to 256 columns.`,
    inkTooMany: (v) => `Ink “${shown(v)}” is ${[...v].length} characters: the dots are drawn with one.`,
    inkControl: "The ink must be a character that shows: not a space, tab or control character.",
    shadowInkTooMany: (v) =>
      `Shadow character “${shown(v)}” is ${[...v].length} characters: the shadow ` + "is drawn with one.",
    shadowInkControl: "The shadow's character must be one that shows: not a space, tab or control character.",
    keptBanner: "The banner above is the last one drawn.",
    linkColor: (v) => `The link's colour “${shown(v)}” is not one that muntal knows; the default is used.`,
    linkChoice: (key, v) => `The link's ${key} “${shown(v)}” is not offered here; the default is used.`,
    copied: (what) => `Copied the ${what}.`,
    notCopied: (what) => `Could not copy the ${what}.`,
    noImageClipboard:
      "This browser does not let the page put an image on the clipboard; " + "Download .png gives the same picture.",
    what: {
      text: "banner text",
      html: "banner as HTML",
      image: "banner as an image",
      link: "link",
      ansi: "banner for a terminal",
    },
    reset: "Settings are back to the defaults; the text is kept.",
    startNoScript:
      "The page could not start: muntal.js, the loader of the banner program, did not load. " +
      "Whoever runs this site: build the page with web/build and serve muntal.js, muntal.mjs and muntal.wasm beside " +
      "index.html.",
    startFile:
      "The page could not start: browsers do not load WebAssembly (muntal.wasm) from a file: " +
      "address. Serve the folder over HTTP, for example python3 -m http.server -d web 8000, " +
      "and open http://localhost:8000/.",
    startWasm: (status) =>
      "The page could not start: the banner program muntal.wasm did not load" +
      (status ? ` (the server answered ${status})` : "") +
      ". Whoever runs this site: build it with " +
      "web/build and serve muntal.wasm beside index.html, as application/wasm. " +
      "The text and settings are kept in the address, so the link works once it is served.",
    startOther: (why) => `The page could not start the banner program: ${why}.`,
  },
  ko: {
    meter: (line, bytes, limit) =>
      `${number("ko", line)}번째 줄: ${number("ko", limit)}바이트 중 ${number("ko", bytes)}바이트`,
    meterOver: (line, bytes, limit) =>
      `${number("ko", line)}번째 줄: ${number("ko", bytes)}바이트, 한도 ${number("ko", limit)}바이트를 넘었습니다`,
    tooLong: (line, bytes, limit) =>
      `${number("ko", line)}번째 줄이 ${number("ko", bytes)}바이트로, muntal이 한 줄로 읽는 ` +
      `${number("ko", limit)}바이트(한글 음절 약 ${number("ko", Math.floor(limit / 3))}자, 라틴 문자는 ` +
      "그만큼)를 넘어서 이 줄부터는 그리지 않았습니다. Enter로 줄을 나누세요. 줄마다 배너가 " +
      "따로 그려집니다.",
    loading: "muntal을 불러오는 중…",
    programSays: (text) => `muntal의 메시지: ${text}`,
    optionLine: "글 안의 옵션 줄에서 프로그램이 멈췄습니다.",
    failed: "muntal이 실패했습니다.",
    tooBigPicture:
      "이 배너는 점 하나를 1픽셀로 해도 그림 하나에 다 들어가지 않습니다. .svg로 내려받거나 " +
      "한 번에 그리는 줄을 줄이세요.",
    noFullScreen: "이 브라우저는 배너를 전체 화면으로 보여 주지 않았습니다.",
    tooBig:
      "이 배너는 브라우저가 페이지에 주는 메모리에 다 들어가지 않습니다. 위의 배너는 마지막으로 " +
      "그린 것입니다. 한 번에 그리는 줄을 줄이거나, 길이에 한도가 없는 명령 줄의 muntal로 그리세요.",
    widthEmpty: "너비: 14에서 256 사이의 칸 수를 쓰거나 ‘창에 맞춤’을 고르세요.",
    widthNotNumber: (v) => `너비 ‘${shown(v)}’은(는) 숫자가 아닙니다. 14에서 256 사이의 정수를 쓰세요.`,
    widthSmall: (v) => `너비 ${shown(v)}은(는) 너무 좁습니다. 배너의 너비는 14에서 256칸입니다.`,
    widthLarge: (v) => `너비 ${shown(v)}은(는) 너무 넓습니다. 배너의 너비는 14에서 256칸입니다.`,
    inkTooMany: (v) => `잉크 ‘${shown(v)}’은(는) ${[...v].length}글자입니다. 점은 한 글자로 그립니다.`,
    inkControl: "잉크는 보이는 문자여야 합니다. 공백, 탭, 제어 문자는 쓸 수 없습니다.",
    shadowInkTooMany: (v) =>
      `그림자 문자 ‘${shown(v)}’은(는) ${[...v].length}글자입니다. 그림자는 한 ` + "글자로 그립니다.",
    shadowInkControl: "그림자 문자는 보이는 문자여야 합니다. 공백, 탭, 제어 문자는 쓸 수 없습니다.",
    keptBanner: "위의 배너는 마지막으로 그린 것입니다.",
    linkColor: (v) => `링크의 색 ‘${shown(v)}’은(는) muntal이 모르는 색이라 기본색을 씁니다.`,
    linkChoice: (key, v) => `링크의 ${key} 값 ‘${shown(v)}’은(는) 여기에 없어 기본값을 씁니다.`,
    copied: (what) => `${what}을(를) 복사했습니다.`,
    notCopied: (what) => `${what}을(를) 복사하지 못했습니다.`,
    noImageClipboard:
      "이 브라우저는 페이지가 클립보드에 그림을 넣지 못하게 합니다. " + ".png 내려받기로 같은 그림을 얻을 수 있습니다.",
    what: { text: "배너 글", html: "배너 HTML", image: "배너 그림", link: "링크", ansi: "터미널용 배너" },
    reset: "설정을 기본값으로 되돌렸습니다. 글은 그대로 둡니다.",
    startNoScript:
      "페이지를 시작하지 못했습니다. 배너 프로그램을 불러오는 muntal.js를 읽지 못했습니다. " +
      "사이트를 운영하는 분은 web/build로 페이지를 빌드하고 muntal.js, muntal.mjs, muntal.wasm 파일을 index.html 옆에 " +
      "두고 제공하세요.",
    startFile:
      "페이지를 시작하지 못했습니다. 브라우저는 file: 주소에서 WebAssembly(muntal.wasm)를 " +
      "불러오지 않습니다. 폴더를 HTTP로 제공하세요. 예: python3 -m http.server -d web 8000 후 " +
      "http://localhost:8000/ 열기.",
    startWasm: (status) =>
      "페이지를 시작하지 못했습니다. 배너 프로그램 muntal.wasm을 불러오지 못했습니다" +
      (status ? `(서버 응답 ${status})` : "") +
      ". 사이트를 운영하는 분은 web/build로 빌드하고 " +
      "muntal.wasm을 index.html 옆에 application/wasm 형식으로 제공하세요. 글과 설정은 주소에 " +
      "남아 있어서 제공되면 링크가 그대로 동작합니다.",
    startOther: (why) => `페이지가 배너 프로그램을 시작하지 못했습니다: ${why}.`,
  },
};
