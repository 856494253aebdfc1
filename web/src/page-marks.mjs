// The text as the run read it, its words marked by the list that counted
// them. A mark's start and length count characters of that text (one per
// Windows-1251 byte), which is what the worker hands over.
export const MARK_KINDS = [
  { kind: 'weak', label: 'слабо полисемантизованные группы (шаг 3.1)' },
  { kind: 'strong', label: 'сильно полисемантизованные группы (шаг 3.2)' },
  { kind: 'service', label: 'служебные слова, удалённые на этапе 1' },
  { kind: 'reliable', label: 'слова надёжных групп (шаг 4.13)' },
];

// A long text is shown a piece at a time: a few hundred thousand marked words
// at once would keep the browser busy for seconds.
const CHUNK = 200000;

// A piece is laid out in blocks of some thousands of characters, each cut
// after a line break (so that the lines are those of one block), which the
// browser lays out and paints only while they are scrolled into view
// (content-visibility in styles.css): the lines of a whole piece, laid out
// at once, took the tab more memory than the text itself.
const BLOCK = 6000;

// explain.marks comes packed (packMarks of page-run.mjs): arrays of starts,
// lengths, kind codes and group numbers. text is the run's text as its
// Windows-1251 bytes (one a character), decoded a piece at a time, so that
// the page never holds a string of the whole text beside it. info is the
// line that names the groups of the word chosen by a click, a tap or the
// buttons prev and next (the title of a word serves a mouse only).
// kindWords: what each kind of mark is called, by its code (the engine's
// markKindWords).
export function renderMarkedText({
  container,
  legend,
  note,
  more,
  info,
  prev,
  next: nextButton,
  text,
  explain,
  stopped,
  kindWords = [],
}) {
  const marks = explain?.marks || { count: 0, starts: [], lengths: [], kinds: [], groupIds: [], groups: [] };
  const { starts, lengths, kinds: kindCodes, groupIds, groups } = marks;
  const counts = Object.fromEntries(MARK_KINDS.map(({ kind }) => [kind, 0]));
  for (let i = 0; i < marks.count; ++i) counts[MARK_KINDS[kindCodes[i]].kind] += 1;
  const kindOf = (i) => MARK_KINDS[kindCodes[i]].kind;
  const kindName = (kind) => kindWords[MARK_KINDS.findIndex((k) => k.kind === kind)] ?? kind;
  const bytes = text || new Uint8Array(0);
  const decoder = new TextDecoder('windows-1251');
  const slice = (from, to) => decoder.decode(bytes.subarray(from, to));

  legend.replaceChildren(
    ...MARK_KINDS.map(({ kind, label }) => {
      const box = document.createElement('label');
      box.className = `legend-item mark-${kind}`;
      const check = document.createElement('input');
      check.type = 'checkbox';
      check.checked = true;
      check.addEventListener('change', () => container.classList.toggle(`hide-${kind}`, !check.checked));
      const sample = document.createElement('span');
      sample.className = `sample m-${kind}`;
      sample.textContent = 'слово';
      const count = document.createElement('span');
      count.className = 'count';
      count.dataset.kind = kind;
      count.dataset.value = String(counts[kind]);
      count.textContent = counts[kind].toLocaleString('ru-RU');
      const words = document.createElement('span');
      words.append(` ${label}: `, count);
      box.append(check, sample, words);
      return box;
    }),
  );
  for (const { kind } of MARK_KINDS) container.classList.remove(`hide-${kind}`);

  const parts = [];
  let words = 0;
  for (let i = 0; i < marks.count; ++i) if (i === 0 || starts[i] !== starts[i - 1]) ++words;
  parts.push(`Отмечено слов: ${words.toLocaleString('ru-RU')}.`);
  if (explain?.counts)
    parts.push(
      `Суммы шагов 3.1 и 3.2 в протоколе: ${explain.counts.weak.toLocaleString('ru-RU')} и ${explain.counts.strong.toLocaleString('ru-RU')}.`,
    );
  if (stopped) parts.push('Анализ остановился раньше шага 3.1: отметки показывают, какие слова посчитали бы списки.');
  note.textContent = parts.join(' ');
  note.dataset.marked = String(marks.count);

  let shown = 0;
  let next = 0; // the first mark not yet shown
  const showMore = () => {
    const end = Math.min(bytes.length, shown + CHUNK);
    const frag = document.createDocumentFragment();
    let block = null,
      blockStart = 0;
    const newBlock = (from) => {
      block = document.createElement('div');
      block.className = 'text-block';
      frag.append(block);
      blockStart = from;
    };
    newBlock(shown);
    // Plain text from..to, a new block begun after its last line break once
    // the block is long enough.
    const plain = (from, to) => {
      if (to - blockStart >= BLOCK) {
        const lineEnd = from + bytes.subarray(from, to).lastIndexOf(0x0a);
        if (lineEnd >= from) {
          block.append(slice(from, lineEnd + 1));
          newBlock(lineEnd + 1);
          from = lineEnd + 1;
        }
      }
      if (to > from) block.append(slice(from, to));
    };
    let at = shown;
    while (next < marks.count && starts[next] < end) {
      const start = starts[next];
      // The kinds of every mark on this word: weak and strong may both count it.
      const kinds = new Set([kindOf(next)]);
      let stop = start + lengths[next];
      let j = next + 1;
      while (j < marks.count && starts[j] < stop) {
        kinds.add(kindOf(j));
        stop = Math.max(stop, starts[j] + lengths[j]);
        ++j;
      }
      if (start > at) plain(at, start);
      const span = document.createElement('span');
      span.className = [...kinds].map((k) => `m-${k}`).join(' ');
      const tips = [];
      for (let k = next; k < j; ++k) tips.push(`${kindName(kindOf(k))}: «${groups[groupIds[k]]}»`);
      span.title = tips.join('; ');
      span.textContent = slice(Math.max(at, start), stop);
      block.append(span);
      at = Math.max(at, stop);
      next = j;
    }
    const until = Math.max(at, end);
    if (until > at) plain(at, until);
    container.append(frag);
    shown = until;
    more.hidden = shown >= bytes.length;
    more.textContent = `Показать дальше (показано ${Math.round((shown / bytes.length) * 100)} % текста)`;
  };

  // The word chosen: its groups in the info line, which a screen reader reads.
  let current = null;
  const choose = (span) => {
    current?.classList.remove('current');
    current = span;
    if (!span) {
      info.textContent = '';
      return;
    }
    span.classList.add('current');
    info.textContent = `«${span.textContent}» — ${span.title}`;
    span.scrollIntoView({ block: 'nearest' });
  };
  container.onclick = (e) => {
    const span = e.target.closest?.('#' + container.id + ' span');
    if (span) choose(span);
  };
  const step = (forward) => {
    const spans = container.querySelectorAll('span');
    if (!spans.length) return;
    let i = current ? Array.prototype.indexOf.call(spans, current) : -1;
    i = forward ? i + 1 : i < 0 ? spans.length - 1 : i - 1;
    if (i >= spans.length && !more.hidden) {
      showMore();
      return step(forward);
    }
    choose(spans[Math.max(0, Math.min(spans.length - 1, i))]);
  };
  if (prev) prev.onclick = () => step(false);
  if (nextButton) nextButton.onclick = () => step(true);

  container.replaceChildren();
  info.textContent = marks.count
    ? 'Нажмите на отмеченное слово или на кнопку, чтобы узнать, какая группа его отметила.'
    : '';
  more.onclick = showMore;
  if (bytes.length) showMore();
  else more.hidden = true;
  if (prev) prev.disabled = nextButton.disabled = marks.count === 0;
  // The whole text with its marks, for a saved or printed result: built a
  // piece at a time as HTML.
  return {
    // Gives back the memory of the text and its marks at once, rather than
    // when the browser next collects garbage, so that the next run's own
    // take no more than this one's: nothing is shown of them after.
    release() {
      for (const array of [bytes, starts, lengths, kindCodes, groupIds])
        if (array?.buffer?.transfer && !array.buffer.detached) array.buffer.transfer(0);
    },

    *htmlPieces() {
      const escape = (t) => t.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
      let at = 0;
      let out = '';
      for (let i = 0; i < marks.count; ) {
        const start = starts[i];
        const kinds = new Set([kindOf(i)]);
        let stop = start + lengths[i];
        let j = i + 1;
        while (j < marks.count && starts[j] < stop) {
          kinds.add(kindOf(j));
          stop = Math.max(stop, starts[j] + lengths[j]);
          ++j;
        }
        if (start > at) out += escape(slice(at, start));
        const tips = [];
        for (let k = i; k < j; ++k) tips.push(`${kindName(kindOf(k))}: «${groups[groupIds[k]]}»`);
        out += `<span class="${[...kinds].map((k) => `m-${k}`).join(' ')}" title="${escape(tips.join('; '))}">${escape(slice(Math.max(at, start), stop))}</span>`;
        at = Math.max(at, stop);
        i = j;
        if (out.length > 1 << 20) {
          yield out;
          out = '';
        }
      }
      if (at < bytes.length) out += escape(slice(at, bytes.length));
      yield out;
    },
  };
}
