// One text through the analyser, as the page takes it: a typed or pasted
// text as the desktop's text box gives it to a run, a document as the text
// its reader extracted, plain text as the analyser's own loading decodes it.
// Besides the run's result it gives the text as the run read it (one
// character per Windows-1251 byte, CR LF line ends), which the marks of
// explain count in. No DOM here: the worker uses it, and so do the node tests.

// The Unicode characters Windows-1251 holds; any other becomes '?' in a run.
const CP1251 = (() => {
  const decoder = new TextDecoder('windows-1251');
  const set = new Set();
  for (let b = 0; b < 256; ++b) set.add(decoder.decode(new Uint8Array([b])));
  return set;
})();

const withCrLf = (text) => text.replace(/\r\n|\r|\n/g, '\r\n');

// The run's view of a Unicode text: every character Windows-1251 cannot hold
// made '?', one character each (a pair of surrogates too), so that offsets in
// it are the run's byte offsets.
export function runView(text) {
  let out = '';
  let chunk = [];
  for (const ch of text) {
    chunk.push(CP1251.has(ch) ? ch : '?');
    if (chunk.length >= 65536) {
      out += chunk.join('');
      chunk = [];
    }
  }
  return out + chunk.join('');
}

// Letters of any script, and those of them Windows-1251 cannot hold.
function letterCounts(text) {
  let letters = 0, lost = 0;
  for (const ch of text) {
    if (!/\p{L}/u.test(ch)) continue;
    ++letters;
    if (!CP1251.has(ch)) ++lost;
  }
  return { letters, lost };
}

const plainTextOf = (decoded) => (typeof decoded === 'string' ? decoded : decoded?.text ?? '');

// engine: an analyser of createAnalyser. Either text (typed or pasted) or
// name and bytes of a file, with doc the document extractDocument read from
// them (null for plain text) and decodePlainText the analyser's decoder.
export async function runText(engine, { text, name, bytes, doc, decodePlainText, options = {} }) {
  if (text !== undefined) {
    // The desktop's text box gives a run its paragraphs as CR LF lines.
    const runTextValue = withCrLf(text);
    const result = await engine.analyseText(runTextValue, { ...options, topic: options.topic ?? '' });
    return { result, text: runView(runTextValue), source: { name: null }, counts: letterCounts(text) };
  }
  if (doc) {
    const result = await engine.analyseText(doc.text, { ...options, fileName: name, format: doc.format, encoding: doc.encoding });
    return { result, text: runView(doc.text), source: { name }, counts: letterCounts(doc.text) };
  }
  const result = await engine.analyse(bytes, { ...options, fileName: name });
  const decoded = plainTextOf(decodePlainText(bytes));
  return { result, text: runView(withCrLf(decoded)), source: { name }, counts: letterCounts(decoded) };
}

// The desktop's warning for a text that lost more than 1 % of its letters
// to '?', or null.
export function lostLettersWarning(run) {
  const { letters, lost } = run.counts || {};
  if (!letters || lost * 100 <= letters) return null;
  const percent = Math.max(1, Math.round((lost * 100) / letters));
  const name = run.source?.name || 'из поля ввода';
  return `В тексте ${name} ${lost} из ${letters} букв (около ${percent} %) не помещаются в кодировку Windows-1251 и заменены знаком «?»: анализ будет неточным.`;
}
