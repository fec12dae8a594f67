// "Send this greeting": a form for who it is for and from and a note, the
// opening card previewed as it is typed, and the link that carries them in
// its fragment, copied to the clipboard (or left selected in its field where
// the clipboard is refused) or handed to the system's share sheet where the
// browser has one. No server sees any of it.
import { CleanText, FillNamesLine, GreetingLink, textLimits } from "./greeting-link.js";

const maker = document.getElementById("link-maker");
const fields = {
  to: document.getElementById("maker-to"),
  from: document.getElementById("maker-from"),
  note: document.getElementById("maker-note"),
};
const linkField = document.getElementById("maker-link");
const status = document.getElementById("maker-status");
const shareButton = document.getElementById("maker-share");
const shareTitle = "Solvinter! A New Year greeting";

export function MakerOpen() {
  return maker.open === true;
}

function Texts() {
  const texts = {};
  for (const name of Object.keys(fields)) texts[name] = CleanText(fields[name].value, textLimits[name]);
  return texts;
}

// The page's own address, less any texts it came with.
function PageAddress() {
  const url = new URL(location.href);
  url.hash = "";
  return url.href;
}

function Update() {
  const texts = Texts();
  FillNamesLine(document.getElementById("maker-preview-names"), texts);
  document.getElementById("maker-preview-note").textContent = texts.note;
  linkField.value = GreetingLink(texts, PageAddress());
  status.textContent = "";
}

// Where the clipboard is refused the link is left selected for the person
// to copy themselves.
async function CopyLink() {
  Update();
  try {
    if (!navigator.clipboard || !navigator.clipboard.writeText) throw new Error("no clipboard");
    await navigator.clipboard.writeText(linkField.value);
    status.textContent = "The link is copied: paste it into a message.";
  } catch (error) {
    linkField.focus();
    linkField.select();
    status.textContent = "Copy the selected link and paste it into a message.";
  }
}

async function ShareLink() {
  Update();
  try {
    await navigator.share({ title: shareTitle, url: linkField.value });
  } catch (error) {
    // Closing the share sheet is no failure; any other refusal leaves the
    // link to be copied.
    if (error && error.name !== "AbortError") {
      linkField.focus();
      linkField.select();
      status.textContent = "Copy the selected link and paste it into a message.";
    }
  }
}

// The fields keep what was typed when the form is opened again.
export function OpenLinkMaker() {
  if (MakerOpen()) return;
  Update();
  maker.showModal();
  fields.to.focus();
}

export function SetUpLinkMaker() {
  for (const name of Object.keys(fields)) fields[name].addEventListener("input", Update);
  document.getElementById("maker-copy").addEventListener("click", CopyLink);
  document.getElementById("maker-close").addEventListener("click", function () {
    maker.close();
  });
  shareButton.hidden = typeof navigator.share !== "function";
  shareButton.addEventListener("click", ShareLink);
}
