// One text through the analyser, as the page takes it: a typed or pasted
// text as the desktop's text box gives it to a run, a file as orna-cli reads
// it (the engine's own readers), a PDF as the text layer pdf.js read of it.
// No DOM here: the worker uses it, and so do the node tests.

// engine: an analyser of createAnalyser. Either text (typed or pasted) or
// name and bytes of a file, with pdf the text layer of readPdfLayer when the
// file is a PDF. engineSeconds: how long the engine itself took (for the
// benchmark). warning: orna-cli's warning for a text that lost many letters
// to Windows-1251, or ''. With options.explain, options.onVerdict({ result,
// engineSeconds, source, warning }) gets the result without its explanation
// as soon as the run is done, while the engine goes on to the explanation.
export async function runText(engine, { text, name, bytes, pdf, options = {} }) {
  let call, source;
  if (text !== undefined) {
    call = (o) => engine.analyseText(text, { ...o, fileName: '', topic: o.topic ?? '' });
    source = { name: null };
  } else if (pdf) {
    call = (o) => engine.analysePdf(pdf, { ...o, fileName: name });
    source = { name };
  } else {
    call = (o) => engine.analyse(bytes, { ...o, fileName: name });
    source = { name };
  }
  let warning = '';
  const { onVerdict, ...rest } = options;
  const engineOptions = {
    ...rest,
    onWarning: (message) => {
      warning = message;
    },
  };
  const t0 = performance.now();
  if (onVerdict && options.explain) {
    engineOptions.onRecord = (record) =>
      onVerdict({ result: record, engineSeconds: (performance.now() - t0) / 1000, source, warning });
  }
  const result = call(engineOptions);
  const engineSeconds = (performance.now() - t0) / 1000;
  return { result, engineSeconds, source, warning };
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
