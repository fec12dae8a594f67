// The opening card of a personal link: who the greeting is for and who it is
// from, with one button that opens it; that click is also the gesture that
// lets sound start. The program's code loads behind it, and its first
// question waits for the click. A link without texts has no card.
import { FillNamesLine, HasGreetingTexts, ReadGreetingTexts } from "./greeting-link.js";

const card = document.getElementById("opening-card");
const texts = ReadGreetingTexts(location.hash);
let opened = Promise.resolve();
let cardUp = false;

export function GreetingTexts() {
  return texts;
}

export function OpeningCardUp() {
  return cardUp;
}

// Shows the card when the link has texts; onOpen runs inside the click.
export function ShowOpeningCard(onOpen) {
  if (!HasGreetingTexts(texts)) return;
  FillNamesLine(document.getElementById("opening-names"), texts);
  const button = document.getElementById("open-greeting");
  opened = new Promise(function (resolve) {
    button.addEventListener("click", function () {
      if (!cardUp) return;
      onOpen();
      cardUp = false;
      card.hidden = true;
      resolve();
    });
  });
  cardUp = true;
  card.hidden = false;
  button.focus();
}

// Resolves once the card has been opened, at once without a card.
export function WaitForOpening() {
  return opened;
}
