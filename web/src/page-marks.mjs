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

// explain.marks comes packed (packMarks of page-run.mjs): arrays of starts,
// lengths, kind codes and group numbers.
export function renderMarkedText({ container, legend, note, more, text, explain, stopped }) {
  const marks = explain?.marks || { count: 0, starts: [], lengths: [], kinds: [], groupIds: [], groups: [] };
  const { starts, lengths, kinds: kindCodes, groupIds, groups } = marks;
  const counts = Object.fromEntries(MARK_KINDS.map(({ kind }) => [kind, 0]));
  for (let i = 0; i < marks.count; ++i) counts[MARK_KINDS[kindCodes[i]].kind] += 1;
  const kindOf = (i) => MARK_KINDS[kindCodes[i]].kind;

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
      count.textContent = String(counts[kind]);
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
  parts.push(`Отмечено слов: ${words}.`);
  if (explain?.counts) parts.push(`Суммы шагов 3.1 и 3.2 в протоколе: ${explain.counts.weak} и ${explain.counts.strong}.`);
  if (stopped) parts.push('Анализ остановился раньше шага 3.1: отметки показывают, какие слова посчитали бы списки.');
  note.textContent = parts.join(' ');
  note.dataset.marked = String(marks.count);

  let shown = 0;
  let next = 0;  // the first mark not yet shown
  const showMore = () => {
    const end = Math.min(text.length, shown + CHUNK);
    const frag = document.createDocumentFragment();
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
      if (start > at) frag.append(text.slice(at, start));
      const span = document.createElement('span');
      span.className = [...kinds].map((k) => `m-${k}`).join(' ');
      const tips = [];
      for (let k = next; k < j; ++k) tips.push(`${kindName(kindOf(k))}: «${groups[groupIds[k]]}»`);
      span.title = tips.join('; ');
      span.textContent = text.slice(Math.max(at, start), stop);
      frag.append(span);
      at = Math.max(at, stop);
      next = j;
    }
    const until = Math.max(at, end);
    if (until > at) frag.append(text.slice(at, until));
    container.append(frag);
    shown = until;
    more.hidden = shown >= text.length;
    more.textContent = `Показать дальше (показано ${Math.round((shown / text.length) * 100)} % текста)`;
  };
  container.replaceChildren();
  more.onclick = showMore;
  if (text) showMore();
  else more.hidden = true;
}

function kindName(kind) {
  return { weak: 'шаг 3.1', strong: 'шаг 3.2', service: 'служебное слово', reliable: 'надёжная группа' }[kind] || kind;
}
