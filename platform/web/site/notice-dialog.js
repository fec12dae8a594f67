// The program's notices as modal dialogs: the caption, the text, an icon
// and the buttons the program asks for. A modal <dialog> keeps the focus
// inside it and the rest of the page out of reach while it is open; Escape
// does not close it (only a button answers), and the focus goes back where
// it was once it is answered.
import { answers } from "./page-shared.js";
import { FullscreenElement } from "./scene-canvas.js";

let openDialog = null;
let noticeCount = 0;

export function NoticeOpen() {
  return openDialog !== null;
}

// The open notice's first button, which Enter answers wherever the focus is.
export function FirstNoticeButton() {
  return openDialog ? openDialog.querySelector(".notice-button") : null;
}

// Shows the notice; resolves with the answer's code once a button is
// pressed. beforeAnswer runs inside the click (a user gesture).
export function ShowNotice(caption, text, icon, yesNo, beforeAnswer) {
  return new Promise(function (resolve) {
    const dialog = document.createElement("dialog");
    dialog.className = "notice";
    dialog.setAttribute("role", "alertdialog");
    dialog.dataset.icon = icon;
    const id = "notice-" + ++noticeCount;
    const title = document.createElement("h2");
    title.className = "notice-caption";
    title.id = id + "-caption";
    title.textContent = caption;
    const body = document.createElement("p");
    body.className = "notice-text";
    body.id = id + "-text";
    body.textContent = text;
    dialog.setAttribute("aria-labelledby", title.id);
    dialog.setAttribute("aria-describedby", body.id);
    const row = document.createElement("div");
    row.className = "notice-buttons";
    const choices = yesNo ? [["Yes", answers.yes], ["No", answers.no]] : [["OK", answers.ok]];
    const focusBefore = document.activeElement;
    for (const [label, code] of choices) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "notice-button";
      button.textContent = label;
      button.addEventListener("click", function () {
        if (openDialog !== dialog) return;
        beforeAnswer();
        openDialog = null;
        if (dialog.open && dialog.close) dialog.close();
        dialog.remove();
        if (focusBefore && focusBefore !== document.body && focusBefore.isConnected && focusBefore.focus)
          focusBefore.focus({ preventScroll: true });
        resolve(code);
      });
      row.appendChild(button);
    }
    dialog.append(title, body, row);
    // Only a button answers: the browser's close request (Escape, a back
    // gesture) is refused.
    dialog.addEventListener("cancel", function (event) {
      event.preventDefault();
    });
    // In full screen only the full-screen element is shown.
    (FullscreenElement() || document.body).appendChild(dialog);
    openDialog = dialog;
    if (typeof dialog.showModal === "function") dialog.showModal();
    else dialog.setAttribute("open", "");
    row.firstChild.focus();
  });
}
