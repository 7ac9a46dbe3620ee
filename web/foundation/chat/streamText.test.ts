import { continues, sourceText, StreamBuffer, type StreamedText } from "./streamText";

const bufferOf = (...pieces: string[]): StreamBuffer => {
  const b = new StreamBuffer();
  pieces.forEach((p) => b.append(p));
  return b;
};
const at = (buffer: StreamBuffer, length = buffer.length): StreamedText => ({ buffer, length });

describe("StreamBuffer", () => {
  const pieces = ["ab", "", "cde", "f", "ghij"];
  const whole = pieces.join("");

  it("reads any stretch as the joined pieces would", () => {
    const b = bufferOf(...pieces);
    expect(b.length).toBe(whole.length);
    for (let from = 0; from <= whole.length; from++) {
      for (let to = from; to <= whole.length + 1; to++) {
        expect(b.slice(from, to)).toBe(whole.slice(from, to));
      }
      expect(b.slice(from)).toBe(whole.slice(from));
    }
  });

  it.each([
    ["the same text", whole, whole.length, true],
    ["a longer text", `${whole}klm`, whole.length, true],
    ["its first characters, asked for", "abcd", 4, true],
    ["a shorter text", "abcd", whole.length, false],
    ["a change in the first piece", "xbcdefghij", whole.length, false],
    ["a change in the last piece", "abcdefghiX", whole.length, false],
    ["a change inside a piece", "abcXefghij", whole.length, false],
    ["a change after the length asked for", "abcdX", 4, true],
  ])("tells whether it begins %s", (_name, text, length, want) => {
    expect(bufferOf(...pieces).isPrefixOf(text, length)).toBe(want);
  });

  it("a snapshot keeps its length while the buffer grows", () => {
    const b = bufferOf("ab");
    const then = at(b);
    b.append("cd");
    expect(sourceText(then)).toBe("ab");
    expect(sourceText(at(b), 1)).toBe("bcd");
  });
});

describe("continues", () => {
  const b = bufferOf("第一", "段\n\n", "第二");
  const other = bufferOf("第一", "段\n\n", "第二");
  it.each([
    ["a longer string", "ab", "abc", true],
    ["the same string", "ab", "ab", true],
    ["a different string", "ab", "ax", false],
    ["a shorter string", "abc", "ab", false],
    ["a later snapshot of one buffer", at(b, 3), at(b), true],
    ["an earlier snapshot", at(b), at(b, 3), false],
    ["another buffer with the same text", at(b), at(other), false],
    ["the whole answer after its pieces", at(b), "第一段\n\n第二段", true],
    ["an answer that differs from its pieces", at(b), "第一段\n\n第三段", false],
    ["pieces after the text they began as", "第一段", at(b), true],
    ["pieces after another text", "第二段", at(b), false],
  ])("%s", (_name, prev, next, want) => {
    expect(continues(prev, next)).toBe(want);
  });
});
