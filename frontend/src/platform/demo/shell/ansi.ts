const painter = (code: string) => (text: string) => `\x1b[${code}m${text}\x1b[0m`;

export const plain = painter("0");
export const green = painter("32");
export const yellow = painter("33");
export const cyan = painter("36");
export const grey = painter("90");
export const boldGreen = painter("1;32");
export const boldYellow = painter("1;33");
export const boldBlue = painter("1;34");
export const boldCyan = painter("1;36");
export const boldWhite = painter("1;37");

export const newline = "\r\n";
export const clearScreen = "\x1b[2J\x1b[H";
export const rubOut = "\b \b";

export const lines = (...texts: string[]) => texts.join(newline);
