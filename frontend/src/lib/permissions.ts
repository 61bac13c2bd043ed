const TRIPLETS = ["---", "--x", "-w-", "-wx", "r--", "r-x", "rw-", "rwx"];

/** "755" gives "rwxr-xr-x". Special-mode digits in front are dropped. */
export function modeToPermissionString(mode: string): string {
  return [...mode.slice(-3).padStart(3, "0")].map((digit) => TRIPLETS[Number(digit)] ?? "---").join("");
}
