/**
 * Judges whether a pattern of the page's regular-expression engine can backtrack without bound. The engine tries
 * every way in which a pattern can match a text before it gives up, so a pattern that can match one text in very
 * many ways stalls the page on a short line that it fails to match.
 *
 * Two shapes give very many ways, and each is refused wherever it stands:
 * - a repeated part that can match one text in more than one way: a body that can match nothing, alternatives that
 *   can begin with the same character, or a quantifier inside it: `(a*)*`, `(\d|\d)+`, `(a|ab)+`, `((a)+)+`;
 * - an unbounded quantifier followed by another, or by parts that can match in many ways, that can begin with what
 *   it takes, with nothing between them that only one of them could take: `\d+\d+$`, `.*a.*b`, `\S+@\S+\.x`,
 *   `a*(a|a){5}$`. Where nothing after them can fail, as in `.*a.*`, the first match found is kept and there is
 *   nothing to try again.
 *
 * What the judgement cannot read (back-references, a syntax it does not know) is refused as well.
 */

/** Sorted, disjoint ranges of UTF-16 code units, both ends included. */
type CharSet = readonly (readonly [number, number])[];

const lastUnit = 0xffff;
const none: CharSet = [];

function normalize(ranges: (readonly [number, number])[]): CharSet {
  const sorted = [...ranges].sort((a, b) => a[0] - b[0]);
  const merged: [number, number][] = [];
  for (const [low, high] of sorted) {
    const last = merged.at(-1);
    if (last && low <= last[1] + 1) last[1] = Math.max(last[1], high);
    else merged.push([low, high]);
  }
  return merged;
}

const union = (...sets: CharSet[]): CharSet => normalize(sets.flat());

function complement(set: CharSet): CharSet {
  const gaps: [number, number][] = [];
  let next = 0;
  for (const [low, high] of set) {
    if (low > next) gaps.push([next, low - 1]);
    next = high + 1;
  }
  if (next <= lastUnit) gaps.push([next, lastUnit]);
  return gaps;
}

function overlaps(a: CharSet, b: CharSet): boolean {
  return a.some(([low, high]) => b.some(([otherLow, otherHigh]) => low <= otherHigh && otherLow <= high));
}

const unit = (code: number): CharSet => [[code, code]];
const digits: CharSet = [[0x30, 0x39]];
const wordChars = union(digits, [[0x41, 0x5a]], [[0x61, 0x7a]], unit(0x5f));
const spaces = union(
  [[0x09, 0x0d]],
  unit(0x20),
  unit(0xa0),
  unit(0x1680),
  [[0x2000, 0x200a]],
  [[0x2028, 0x2029]],
  unit(0x202f),
  unit(0x205f),
  unit(0x3000),
  unit(0xfeff),
);
const lineEnds = union(unit(0x0a), unit(0x0d), [[0x2028, 0x2029]]);
const classEscapes: Record<string, CharSet> = {
  d: digits,
  D: complement(digits),
  w: wordChars,
  W: complement(wordChars),
  s: spaces,
  S: complement(spaces),
};
const controlEscapes: Record<string, number> = { n: 0x0a, r: 0x0d, t: 0x09, v: 0x0b, f: 0x0c, "0": 0 };

/** What the judgement knows of a part of a pattern. */
interface Part {
  /** Whether it can match the empty text. */
  nullable: boolean;
  /** Whether it can fail where it stands even having matched everything before it: assertions can. */
  mayFail: boolean;
  /** Every character it can take. */
  chars: CharSet;
  /** The characters it can begin with. */
  first: CharSet;
  /** An upper bound of the ways in which it can match one text from one place; Infinity when unbounded. */
  ways: number;
  /** Whether it holds a quantifier that can take many lengths, and so many places where what follows begins. */
  stretches: boolean;
  /** Whether it holds a quantifier at all. */
  quantified: boolean;
}

/** More ways than this in a part that repeats, or in a bounded repetition, is refused. */
const mostWays = 1024;
/** Beside a stretching part, more ways than this in the parts that compete with it is refused. */
const mostWaysBehindStretch = 2;
/** A quantifier with more lengths to choose from than this counts as unbounded next to another. */
const mostLengths = 16;

class Unjudgeable extends Error {}
export class Backtracks extends Error {
  constructor(readonly nested: boolean) {
    super(nested ? "nested quantifier" : "ambiguous repetition");
  }
}

const leaf = (chars: CharSet): Part => ({
  nullable: false,
  mayFail: false,
  chars,
  first: chars,
  ways: 1,
  stretches: false,
  quantified: false,
});
const assertion: Part = {
  nullable: true,
  mayFail: true,
  chars: none,
  first: none,
  ways: 1,
  stretches: false,
  quantified: false,
};

/** `whole` for the pattern's own sequence, or one of its alternatives: its last part ends the match. */
function sequence(parts: Part[], whole: boolean): Part {
  checkNeighbours(parts, whole);
  let first: CharSet = none;
  for (const part of parts) {
    first = union(first, part.first);
    if (!part.nullable) break;
  }
  return {
    nullable: parts.every((part) => part.nullable),
    mayFail: parts.some((part) => part.mayFail || !part.nullable),
    chars: union(...parts.map((part) => part.chars)),
    first,
    ways: parts.reduce((ways, part) => ways * part.ways, 1),
    stretches: parts.some((part) => part.stretches),
    quantified: parts.some((part) => part.quantified),
  };
}

/** A part that matches wherever it is tried, such as `.*`: what it ends is never tried again. */
const cannotFail = (part: Part) => part.nullable && !part.mayFail;

/**
 * A stretching part and those after it that can begin with a character it takes: each place where it may stop is
 * tried with each way in which they match. A part that must begin with a character the first cannot take tells
 * where the first ends.
 */
function checkNeighbours(parts: Part[], whole: boolean): void {
  parts.forEach((earlier, index) => {
    if (!earlier.stretches) return;
    let ways = 1;
    for (let later = index + 1; later < parts.length; later++) {
      const part = parts[later];
      const endsMatch = whole && parts.slice(later).every(cannotFail);
      if (overlaps(earlier.chars, part.first) && !endsMatch) {
        ways *= part.ways;
        if (part.stretches || ways > mostWaysBehindStretch) throw new Backtracks(false);
      }
      if (!part.nullable && !overlaps(part.first, earlier.chars)) return;
    }
  });
  // Each way in which the parts before a stretching one match tries it again, unless a part between them ends
  // their reach: one that must begin with a character the stretching part cannot take.
  parts.forEach((part, index) => {
    if (!part.stretches || (whole && parts.slice(index).every(cannotFail))) return;
    let ways = 1;
    for (let before = index - 1; before >= 0; before--) {
      const earlier = parts[before];
      if (!earlier.nullable && !overlaps(earlier.chars, part.first)) break;
      ways *= earlier.stretches ? 1 : earlier.ways;
      if (ways > mostWaysBehindStretch) throw new Backtracks(false);
    }
  });
}

function alternation(branches: Part[]): Part {
  const apart = branches.every(
    (branch, index) =>
      !branch.nullable && branches.slice(index + 1).every((other) => !overlaps(branch.first, other.first)),
  );
  return {
    nullable: branches.some((branch) => branch.nullable),
    mayFail: branches.some((branch) => branch.mayFail || !branch.nullable),
    chars: union(...branches.map((branch) => branch.chars)),
    first: union(...branches.map((branch) => branch.first)),
    // Alternatives that begin apart leave one choice at each place.
    ways: apart ? Math.max(...branches.map((branch) => branch.ways)) : branches.reduce((sum, b) => sum + b.ways, 0),
    stretches: branches.some((branch) => branch.stretches),
    quantified: branches.some((branch) => branch.quantified),
  };
}

function repetition(body: Part, least: number, most: number): Part {
  const lengths = most - least + 1;
  const unbounded = most === Number.POSITIVE_INFINITY;
  let ways = 0;
  if (unbounded) ways = Number.POSITIVE_INFINITY;
  else for (let count = least; count <= most && ways <= mostWays; count++) ways += body.ways ** count;
  const repeatsAmbiguously = body.nullable || (unbounded ? body.ways > 1 : ways > mostWays);
  if (most > 1 && repeatsAmbiguously) throw new Backtracks(body.quantified);
  return {
    nullable: least === 0 || body.nullable,
    mayFail: body.mayFail || least > 0,
    chars: body.chars,
    first: body.first,
    ways,
    stretches: body.stretches || lengths > mostLengths,
    quantified: true,
  };
}

/** Reads a pattern in the engine's syntax without flags, and judges each part as it is read. */
class Reader {
  #at = 0;

  constructor(private readonly text: string) {}

  judge(): void {
    this.#branches(true);
    if (this.#at < this.text.length) throw new Unjudgeable();
  }

  #peek(): string | undefined {
    return this.text[this.#at];
  }

  #take(): string {
    const char = this.text[this.#at++];
    if (char === undefined) throw new Unjudgeable();
    return char;
  }

  #branches(whole: boolean): Part {
    const branches = [this.#sequence(whole)];
    while (this.#peek() === "|") {
      this.#at++;
      branches.push(this.#sequence(whole));
    }
    return branches.length === 1 ? branches[0] : alternation(branches);
  }

  #sequence(whole: boolean): Part {
    const parts: Part[] = [];
    while (this.#at < this.text.length && this.#peek() !== "|" && this.#peek() !== ")") {
      parts.push(this.#quantified(this.#atom()));
    }
    return sequence(parts, whole);
  }

  #quantified(atom: Part): Part {
    const bounds = this.#quantifier();
    if (!bounds) return atom;
    if (this.#peek() === "?") this.#at++;
    if (atom === assertion) throw new Unjudgeable();
    return repetition(atom, ...bounds);
  }

  #quantifier(): [number, number] | undefined {
    const char = this.#peek();
    if (char === "*" || char === "+" || char === "?") {
      this.#at++;
      return [char === "+" ? 1 : 0, char === "?" ? 1 : Number.POSITIVE_INFINITY];
    }
    if (char !== "{") return undefined;
    const braces = /^\{(\d+)(,(\d*))?\}/.exec(this.text.slice(this.#at));
    if (!braces) return undefined;
    this.#at += braces[0].length;
    const least = Number(braces[1]);
    const most = braces[2] === undefined ? least : braces[3] ? Number(braces[3]) : Number.POSITIVE_INFINITY;
    return [least, most];
  }

  #atom(): Part {
    const char = this.#take();
    if (char === "^" || char === "$") return assertion;
    if (char === ".") return leaf(complement(lineEnds));
    if (char === "[") return leaf(this.#class());
    if (char === "\\") return this.#escape();
    if (char === "(") return this.#group();
    if (char === "*" || char === "+" || char === "?" || char === ")") throw new Unjudgeable();
    return leaf(unit(char.charCodeAt(0)));
  }

  #group(): Part {
    let lookaround = false;
    if (this.text.startsWith("?:", this.#at)) this.#at += 2;
    else if (/^\?<?[=!]/.test(this.text.slice(this.#at))) {
      lookaround = true;
      this.#at += this.text[this.#at + 1] === "<" ? 3 : 2;
    } else if (this.text.startsWith("?<", this.#at)) {
      const name = /^\?<[A-Za-z_$][\w$]*>/.exec(this.text.slice(this.#at));
      if (!name) throw new Unjudgeable();
      this.#at += name[0].length;
    } else if (this.#peek() === "?") {
      throw new Unjudgeable();
    }
    const inner = this.#branches(false);
    if (this.#take() !== ")") throw new Unjudgeable();
    // What a look-around matches is matched again from each place it is tried, so its own shape counts alone.
    return lookaround ? assertion : inner;
  }

  #escape(): Part {
    const char = this.#take();
    if (char === "b" || char === "B") return assertion;
    // A back-reference matches what a group took, which the judgement does not follow.
    if (/[1-9]/.test(char) || char === "k") throw new Unjudgeable();
    return leaf(this.#escapedChars(char));
  }

  #escapedChars(char: string): CharSet {
    if (classEscapes[char]) return classEscapes[char];
    if (char in controlEscapes) return unit(controlEscapes[char]);
    const hex = char === "x" ? 2 : char === "u" ? 4 : 0;
    if (hex) {
      const digitsText = this.text.slice(this.#at, this.#at + hex);
      if (/^[\da-f]+$/i.test(digitsText) && digitsText.length === hex) {
        this.#at += hex;
        return unit(Number.parseInt(digitsText, 16));
      }
    }
    if (char === "c" && /[A-Za-z]/.test(this.#peek() ?? "")) return unit(this.#take().charCodeAt(0) % 32);
    return unit(char.charCodeAt(0));
  }

  #class(): CharSet {
    const negated = this.#peek() === "^";
    if (negated) this.#at++;
    const members: CharSet[] = [];
    while (this.#peek() !== "]") {
      const low = this.#classMember();
      const single = (set: CharSet) => set.length === 1 && set[0][0] === set[0][1];
      if (this.#peek() !== "-" || this.text[this.#at + 1] === "]" || this.#at + 1 >= this.text.length) {
        members.push(low);
        continue;
      }
      this.#at++;
      const high = this.#classMember();
      // A class escape at either end makes the dash a character of its own.
      members.push(...(single(low) && single(high) ? [[[low[0][0], high[0][0]]] as CharSet] : [low, unit(0x2d), high]));
    }
    this.#take();
    const chars = union(...members);
    return negated ? complement(chars) : chars;
  }

  #classMember(): CharSet {
    const char = this.#take();
    if (char !== "\\") return unit(char.charCodeAt(0));
    const escaped = this.#take();
    if (escaped === "b") return unit(0x08);
    return this.#escapedChars(escaped);
  }
}

/**
 * "nested" for a repeated part that holds a quantifier, "ambiguous" for the other shapes that backtrack without
 * bound, "unknown" for a pattern the judgement cannot read; null when matching it stays within bounds.
 */
export function backtrackingRisk(pattern: string): "nested" | "ambiguous" | "unknown" | null {
  try {
    new Reader(pattern).judge();
    return null;
  } catch (error) {
    if (error instanceof Backtracks) return error.nested ? "nested" : "ambiguous";
    return "unknown";
  }
}
