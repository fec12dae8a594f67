// The size of the program's code (solvinter.wasm) as it is once expanded,
// for the progress bar: a compressed download announces only its
// compressed size. scripts/build-web.sh writes the figure; 0 means unknown
// (the bar then follows the announced size).
export const programBytes = 0;
