// One text through the analyser, as the page takes it: a typed or pasted
// text as the desktop's text box gives it to a run, a document as the text
// its reader extracted, plain text as the analyser's own loading decodes it.
// Besides the run's result it gives the text as the run read it (one
// character per Windows-1251 byte, CR LF line ends), which the marks of
// explain count in. No DOM here: the worker uses it, and so do the node tests.
import { lostLettersMessage, lostLettersWarning } from './analyser.mjs';

// What Windows-1251 cannot hold: a pair of surrogates (one character, one
// '?' in a run) or any single character outside the code page.
const HELD = new Uint8Array(65536);
const OUTSIDE_CP1251 = (() => {
  const decoder = new TextDecoder('windows-1251');
  const escape = (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0');
  let held = '';
  for (let b = 0; b < 256; ++b) {
    const c = decoder.decode(new Uint8Array([b]));
    HELD[c.charCodeAt(0)] = 1;
    held += escape(c);
  }
  return new RegExp(`[\\uD800-\\uDBFF][\\uDC00-\\uDFFF]|[^${held}]`, 'g');
})();

// Most texts have CR LF already: they are looked through, not copied.
const withCrLf = (text) => (/\r(?!\n)|(?<!\r)\n/.test(text) ? text.replace(/\r\n|\r|\n/g, '\r\n') : text);

// The run's view of a Unicode text: every character Windows-1251 cannot hold
// made '?', one character each (a pair of surrogates too), so that offsets in
// it are the run's byte offsets.
export const runView = (text) => (hasOutside(text) ? text.replace(OUTSIDE_CP1251, '?') : text);

// Whether anything in text is outside Windows-1251: for most Russian texts
// one look through (a table, faster than any expression) settles both the
// view and the lost letters.
function hasOutside(text) {
  for (let i = 0; i < text.length; ++i) if (HELD[text.charCodeAt(i)] === 0) return true;
  return false;
}

// orna-cli's warning for a text that lost more than 1 % of its letters to
// '?', or ''. Most texts hold nothing outside Windows-1251, which one quick
// look through settles.
const lostLetters = (text, name) => (hasOutside(text) ? lostLettersWarning(text, name) : '');

const plainTextOf = (decoded) => (typeof decoded === 'string' ? decoded : (decoded?.text ?? ''));

// engine: an analyser of createAnalyser. Either text (typed or pasted) or
// name and bytes of a file, with doc the document extractDocument read from
// them (null for plain text) and decodePlainText the analyser's decoder.
// engineSeconds: how long the engine itself took (for the benchmark).
// With options.explain, options.onVerdict({ result, engineSeconds, source,
// warning }) gets the result without its explanation as soon as the run is
// done, while the engine goes on to the explanation.
// view(): the text as the run read it, made only when asked for.
export async function runText(engine, { text, name, bytes, doc, decodePlainText, options = {} }) {
  const timed = async (call) => {
    const t0 = performance.now();
    const result = await call();
    return [result, (performance.now() - t0) / 1000];
  };
  let call, view, warning, source;
  if (text !== undefined) {
    // What the desktop's text box gives a run: its paragraphs as CR LF
    // lines, every character Windows-1251 cannot hold made '?'. The engine
    // takes that from UTF-8 bytes exactly as from a UTF-8 file, empty lines
    // and all (a document's text, by contrast, loses its empty lines).
    const crlf = withCrLf(text);
    const utf8 = new TextEncoder().encode(crlf);
    call = (o) => engine.analyse(utf8, { ...o, fileName: '', topic: o.topic ?? '' });
    view = () => runView(crlf);
    warning = () => lostLetters(text, 'из поля ввода');
    source = { name: null };
  } else if (doc) {
    call = (o) =>
      engine.analyseText(doc.text, {
        ...o,
        fileName: name,
        format: doc.format,
        encoding: doc.encoding,
        replaced: doc.replaced,
      });
    view = () => runView(doc.text);
    // A reader of the engine (RTF) counted the letters it lost itself.
    warning = () =>
      doc.lostLetters !== undefined
        ? lostLettersMessage(doc.lostLetters, doc.letters, name)
        : lostLetters(doc.text, name);
    source = { name };
  } else {
    call = (o) => engine.analyse(bytes, { ...o, fileName: name });
    let decoded;
    const plain = () => (decoded ??= plainTextOf(decodePlainText(bytes, { fileName: name })));
    view = () => runView(withCrLf(plain()));
    warning = () => lostLetters(plain(), name);
    source = { name };
  }
  // Letters are lost only where the run replaced characters: most texts
  // replace none, and their whole text is never decoded for the look.
  const lost = (record) => (record.replaced === 0 ? '' : warning());
  let engineOptions = options;
  if (options.onVerdict && options.explain) {
    const { onVerdict, ...rest } = options;
    const t0 = performance.now();
    engineOptions = {
      ...rest,
      onRecord: (record) =>
        onVerdict({ result: record, engineSeconds: (performance.now() - t0) / 1000, source, warning: lost(record) }),
    };
  }
  const [result, engineSeconds] = await timed(() => call(engineOptions));
  return { result, engineSeconds, source, warning: lost(result), view };
}

// The marks of a long text run to hundreds of thousands of small objects,
// which take longer to copy to the page than the run itself takes. Packed
// into arrays, they move to the page without a copy (transfer the buffers).
export const MARK_KIND_CODES = ['weak', 'strong', 'service', 'reliable'];

export function packMarks(marks) {
  const n = marks.length;
  const starts = new Uint32Array(n),
    lengths = new Uint32Array(n),
    kinds = new Uint8Array(n),
    groupIds = new Uint32Array(n);
  const groups = [],
    groupIndex = new Map();
  for (let i = 0; i < n; ++i) {
    const m = marks[i];
    starts[i] = m.start;
    lengths[i] = m.length;
    kinds[i] = Math.max(0, MARK_KIND_CODES.indexOf(m.kind));
    let g = groupIndex.get(m.group);
    if (g === undefined) {
      g = groups.length;
      groups.push(m.group);
      groupIndex.set(m.group, g);
    }
    groupIds[i] = g;
  }
  return {
    count: n,
    starts,
    lengths,
    kinds,
    groupIds,
    groups,
    buffers: [starts.buffer, lengths.buffer, kinds.buffer, groupIds.buffer],
  };
}
