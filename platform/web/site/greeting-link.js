// The personal link: who the greeting is for and from, and a note, read from
// the address's fragment (#to=...&from=...&note=..., URL-encoded UTF-8). A
// fragment never reaches the host, so nothing of it is stored anywhere; the
// texts are shown through textContent only and never reach the program.
export const textLimits = Object.freeze({ to: 60, from: 60, note: 200 });

// C0 and C1 controls, and the bidirectional embeddings, overrides and
// isolates, which could turn the rest of a line around.
const unwanted = /[\u0000-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]/g;
// Line breaks and tabs keep the words apart.
const spacing = /[\t\n\v\f\r\u0085]+/g;

// At most limit characters (code points), never cutting a letter from its
// accents or an emoji sequence where the browser knows where they end.
function CutToCharacters(text, limit) {
  if (Array.from(text).length <= limit) return text;
  if (typeof Intl !== "undefined" && Intl.Segmenter) {
    let kept = "";
    let count = 0;
    for (const { segment } of new Intl.Segmenter().segment(text)) {
      const size = Array.from(segment).length;
      if (count + size > limit) break;
      kept += segment;
      count += size;
    }
    return kept;
  }
  return Array.from(text).slice(0, limit).join("");
}

export function CleanText(text, limit) {
  const cleaned = String(text || "").replace(spacing, " ").replace(unwanted, "").trim();
  return CutToCharacters(cleaned, limit).trim();
}

// The texts of a fragment ("#to=..." or "to=..."); a text missing or empty
// after cleaning is "".
export function ReadGreetingTexts(fragment) {
  const params = new URLSearchParams(String(fragment || "").replace(/^#/, ""));
  const texts = {};
  for (const name of Object.keys(textLimits)) texts[name] = CleanText(params.get(name), textLimits[name]);
  return texts;
}

export function HasGreetingTexts(texts) {
  return Object.keys(textLimits).some(function (name) {
    return texts[name] !== "";
  });
}

// The page's address with these texts in its fragment (none when all are
// empty).
export function GreetingLink(texts, address) {
  const url = new URL(address);
  const params = new URLSearchParams();
  for (const name of Object.keys(textLimits)) {
    const text = CleanText(texts[name], textLimits[name]);
    if (text) params.set(name, text);
  }
  url.hash = params.toString();
  return url.href.replace(/#$/, "");
}

// Fills an element with "For <to> — from <from>", "For <to>" or "From
// <from>", each name isolated so a name written right to left keeps the rest
// of the line in its order; empty without either name.
export function FillNamesLine(element, texts) {
  element.replaceChildren();
  function Name(text) {
    const name = document.createElement("bdi");
    name.className = "greeting-name";
    name.textContent = text;
    return name;
  }
  if (texts.to && texts.from) element.append("For ", Name(texts.to), " \u2014 from ", Name(texts.from));
  else if (texts.to) element.append("For ", Name(texts.to));
  else if (texts.from) element.append("From ", Name(texts.from));
}
