// The charts of a run, drawn as SVG, each with a table of its figures beside
// it (for a screen reader, a keyboard and a finger, which a chart's hover
// does not serve). The summary shows what the desktop's «Сводка анализа»
// shows, from the same figures (the run's steps): the average word length
// against its boundaries, the group shares of each comparison and their
// difference, the extended lists' three votes, the reliable groups against
// their thresholds; then the style profile along the text. The colours are
// those of the desktop's charts, darkened where text stands on them so that
// every label keeps a contrast of 4.5:1; a side of a boundary is named in
// words too, never told by its colour alone.
const SVG = 'http://www.w3.org/2000/svg';
export const BLUE = '#0072B2';
export const ORANGE = '#E69F00';
// Text and marks on white: the Okabe–Ito orange darkened to 4.6:1.
const ORANGE_INK = '#8f5f00';
const FREE = { zone: '#dcefe3', ink: '#1c6b3c', name: 'свободные' };
const FORMAL = { zone: '#dde7f5', ink: '#24569a', name: 'формальные' };
const STOPPED = { zone: '#ececec', ink: '#5a5a5a', name: 'стоп' };

function el(name, attrs = {}, text) {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  if (text !== undefined) e.textContent = text;
  return e;
}

function html(name, attrs = {}, ...children) {
  const e = document.createElement(name);
  for (const [k, v] of Object.entries(attrs)) {
    if (k === 'class') e.className = v;
    else e.setAttribute(k, String(v));
  }
  e.append(...children.filter((c) => c !== null && c !== undefined));
  return e;
}

// Figures as the protocol and the desktop's summary write them: four places
// at most, no trailing zeros, a decimal comma (6 → «6», 0.24 → «0,24»); with
// digits, that many places (the ends of a scale). Whole numbers with a space
// between thousands, as Russian writes them.
export const figure = (v, digits) =>
  (digits === undefined ? String(Number(Number(v).toFixed(4))) : Number(v).toFixed(digits)).replace('.', ',');
export const count = (n) => Number(n).toLocaleString('ru-RU');

// A table of rows under a caption; the first row is the header.
function table(caption, header, rows, className = 'figures') {
  return html(
    'table',
    { class: className },
    html('caption', {}, caption),
    html('thead', {}, html('tr', {}, ...header.map((h) => html('th', { scope: 'col' }, h)))),
    html(
      'tbody',
      {},
      ...rows.map((row) =>
        html('tr', {}, ...row.map((cell, i) => html(i ? 'td' : 'th', i ? {} : { scope: 'row' }, cell))),
      ),
    ),
  );
}

// One scale round a boundary: the zones of both sides named in them, the
// boundary as a dashed line, the text's figures as points with their values
// (an earlier pass grey and smaller, the last black).
function scale({ width, title, boundary, zones, points, range }) {
  const left = 10,
    right = 10,
    top = 34,
    bar = 36,
    height = top + bar + 36;
  const plot = width - left - right;
  let [low, high] = range;
  const x = (v) => left + ((Math.min(Math.max(v, low), high) - low) / (high - low)) * plot;
  const svg = el('svg', {
    width,
    height,
    viewBox: `0 0 ${width} ${height}`,
    'aria-hidden': 'true',
    class: 'scale-svg',
  });
  svg.append(el('text', { x: left, y: 14, class: 'chart-title' }, title));
  for (const z of zones) {
    const from = x(Math.max(low, z.from)),
      to = x(Math.min(high, z.to));
    if (to - from < 1) continue;
    svg.append(el('rect', { x: from, y: top, width: to - from, height: bar, fill: z.kind.zone }));
    // The side's name along the top of its zone, clear of the points below.
    if (to - from > 60)
      svg.append(
        el(
          'text',
          { x: (from + to) / 2, y: top + 12, 'text-anchor': 'middle', class: 'zone-name', fill: z.kind.ink },
          z.name ?? z.kind.name,
        ),
      );
  }
  const bx = x(boundary);
  svg.append(el('line', { x1: bx, x2: bx, y1: top - 6, y2: top + bar + 4, class: 'chart-boundary' }));
  points.forEach((p, i) => {
    const px = x(p.value);
    const last = i === points.length - 1;
    svg.append(
      el('circle', {
        cx: px,
        cy: top + bar - 11,
        r: last ? 7 : 5,
        fill: last ? '#202020' : '#6e6e6e',
        stroke: '#fff',
        'stroke-width': 1.5,
      }),
    );
    // The label kept inside the chart: about 7 pixels a character.
    const half = (p.label.length * 7) / 2;
    const anchor = px - half < 0 ? 'start' : px + half > width ? 'end' : 'middle';
    const tx = anchor === 'start' ? Math.max(0, px - 8) : anchor === 'end' ? Math.min(width, px + 8) : px;
    svg.append(
      el(
        'text',
        {
          x: tx,
          y: last ? top + bar + 18 : top - 10,
          'text-anchor': anchor,
          class: last ? 'chart-value' : 'chart-note',
        },
        p.label,
      ),
    );
  });
  // The ends of the scale.
  svg.append(el('text', { x: left, y: height - 2, class: 'axis' }, figure(low, 1)));
  svg.append(el('text', { x: width - right, y: height - 2, 'text-anchor': 'end', class: 'axis' }, figure(high, 1)));
  return svg;
}

// A range round a boundary that holds every figure with room to spare, as
// the desktop's summary takes it.
function rangeAround(boundary, values, minHalf, nonNegative) {
  let half = minHalf;
  for (const v of values) half = Math.max(half, Math.abs(v - boundary) * 1.35);
  let low = boundary - half,
    high = boundary + half;
  if (nonNegative && low < 0) {
    high -= low;
    low = 0;
  }
  return [low, high];
}

const side = (free) => (free ? 'свободные стили' : 'формальные стили');

function panel(title, noteText, ...content) {
  return html(
    'section',
    { class: 'summary-panel' },
    html('h4', {}, title),
    html('p', { class: 'note' }, noteText),
    ...content,
  );
}

// Why a panel the run did not reach is empty, in the desktop's words.
function notReached(r, what, unneeded) {
  if (r.verdict) return `${what}: ${unneeded}вердикт вынесен на шаге ${r.decided_at}.`;
  if (r.stopped) return `${what}: анализ остановлен раньше — ${r.stopped.trim()}`;
  return `${what}: анализ до них не дошёл.`;
}

function wordLengthPanel(r, s, width) {
  const rules = s.rules;
  const title = 'Первый критерий: средняя длина слова';
  if (s.avg_word_length === null) return panel(title, notReached(r, 'Не рассчитана', 'не понадобилась, '));
  const avg = s.avg_word_length;
  let noteText, verdict;
  if (avg < rules.min_avg_word_length) {
    noteText = `${figure(avg)} — меньше ${figure(rules.min_avg_word_length)}: в тексте слишком мало полезного текста, анализ прерван.`;
    verdict = `меньше ${figure(rules.min_avg_word_length)}`;
  } else if (avg > rules.formal_avg_word_length) {
    noteText = `${figure(avg)} — больше ${figure(rules.formal_avg_word_length)}: характерна для формальных стилей.`;
    verdict = 'формальные';
  } else {
    noteText = `${figure(avg)} — не больше ${figure(rules.formal_avg_word_length)}: характерна для свободных стилей.`;
    verdict = 'свободные';
  }
  const range = rangeAround(rules.formal_avg_word_length, [avg], 0.5, true);
  if (avg < rules.min_avg_word_length + 0.5) range[0] = Math.min(range[0], Math.floor(avg) - 0.5);
  const chart = scale({
    width,
    title: `букв на слово; граница — ${figure(rules.formal_avg_word_length)}`,
    boundary: rules.formal_avg_word_length,
    range,
    zones: [
      {
        from: -1e9,
        to: rules.min_avg_word_length,
        kind: STOPPED,
        name: `меньше ${figure(rules.min_avg_word_length, 1)}`,
      },
      { from: rules.min_avg_word_length, to: rules.formal_avg_word_length, kind: FREE, name: 'свободные стили' },
      { from: rules.formal_avg_word_length, to: 1e9, kind: FORMAL, name: 'формальные стили' },
    ],
    points: [{ value: avg, label: `${figure(avg)} → ${verdict}` }],
  });
  const rows = [
    ['Слов в тексте (шаг 2.3)', s.word_count === null ? '—' : count(s.word_count), '', ''],
    ['Средняя длина слова (шаг 2.4)', figure(avg), figure(rules.formal_avg_word_length), verdict],
  ];
  return panel(title, noteText, chart, table('Первый критерий', ['Показатель', 'Значение', 'Граница', 'Вывод'], rows));
}

function groupSharesPanel(r, s, width) {
  const rules = s.rules;
  const title = 'Второй критерий: доли словарных групп';
  if (!s.stage3) return panel(title, notReached(r, 'Не рассчитаны', 'не понадобились, '));
  const passes = s.comparisons.length
    ? s.comparisons.map((c, i) => ({ name: i === 0 ? 'этап 3' : 'после уточнения по теме (шаг 4.4)', g: c }))
    : [{ name: 'этап 3', g: s.stage3 }];
  const complete = s.stage3_complete;
  const last = passes.at(-1).g;
  let noteText = `Слабые группы ${figure(last.low_share)} %, сильные ${figure(last.high_share)} %`;
  if (!complete)
    noteText += `: обе доли меньше ${figure(rules.min_group_share)} % — похоже на текст не на русском языке, анализ прерван.`;
  else if (last.share_difference > rules.neutral_share_difference)
    noteText += `, разность ${figure(last.share_difference)} больше ${figure(rules.neutral_share_difference)} — формальные стили.`;
  else if (last.share_difference < rules.neutral_share_difference)
    noteText += `, разность ${figure(last.share_difference)} меньше ${figure(rules.neutral_share_difference)} — свободные стили.`;
  else noteText += `, разность равна ${figure(rules.neutral_share_difference)} — вывода нет.`;
  if (passes.length > 1) noteText += ' Тема сняла конфликтующие группы, доли пересчитаны (шаг 4.4).';

  // Bars of both shares for each pass, the strong groups in the darkened
  // orange, the weak in blue, each value written at its bar's end.
  const rowH = 22,
    labelW = 74,
    valueW = 64;
  const shares = passes.flatMap((p) => [p.g.low_share, p.g.high_share]);
  const max = Math.max(complete ? 0 : rules.min_group_share, ...shares) * 1.1 || 1;
  const plot = width - labelW - valueW;
  const height = passes.length * (2 * rowH + 10) + 26;
  const svg = el('svg', { width, height, viewBox: `0 0 ${width} ${height}`, 'aria-hidden': 'true' });
  svg.append(el('text', { x: 0, y: 14, class: 'chart-title' }, 'доля слов, %'));
  let y = 24;
  for (const p of passes) {
    if (passes.length > 1) {
      svg.append(el('text', { x: labelW, y: y + 8, class: 'chart-note' }, p.name));
      y += 12;
    }
    for (const [label, value, colour] of [
      ['слабые', p.g.low_share, BLUE],
      ['сильные', p.g.high_share, ORANGE_INK],
    ]) {
      svg.append(el('text', { x: 0, y: y + 14, class: 'chart-label' }, label));
      svg.append(
        el('rect', { x: labelW, y, width: Math.max(1, (value / max) * plot), height: rowH - 6, fill: colour }),
      );
      svg.append(el('text', { x: labelW + (value / max) * plot + 6, y: y + 13, class: 'chart-value' }, figure(value)));
      y += rowH;
    }
  }
  if (!complete) {
    const gx = labelW + (rules.min_group_share / max) * plot;
    svg.append(el('line', { x1: gx, x2: gx, y1: 20, y2: y, class: 'chart-boundary' }));
  }
  svg.setAttribute('height', String(y + 4));
  svg.setAttribute('viewBox', `0 0 ${width} ${y + 4}`);
  const content = [svg];
  if (complete) {
    const values = passes.map((p) => p.g.share_difference);
    content.push(
      scale({
        width,
        title: `разность долей слабых и сильных групп; граница — ${figure(rules.neutral_share_difference)}`,
        boundary: rules.neutral_share_difference,
        range: rangeAround(rules.neutral_share_difference, values, 1, false),
        zones: [
          { from: -1e9, to: rules.neutral_share_difference, kind: FREE },
          { from: rules.neutral_share_difference, to: 1e9, kind: FORMAL },
        ],
        points: values.map((v) => ({ value: v, label: figure(v) })),
      }),
    );
  }
  const rows = passes.map((p) => [
    p.name,
    figure(p.g.low_share),
    figure(p.g.high_share),
    complete ? figure(p.g.share_difference) : '—',
  ]);
  content.push(table('Второй критерий', ['Проход', 'Слабые, %', 'Сильные, %', 'Разность'], rows));
  return panel(title, noteText, ...content);
}

function votesPanel(r, s, width) {
  const rules = s.rules;
  const title = 'Расширенные списки: три голоса (шаг 4.10)';
  if (!s.votes.length) return panel(title, notReached(r, 'Не понадобились', ''));
  const last = s.votes.at(-1);
  const vote = (v) => (v ? 'за свободные' : 'за формальные');
  const free = last.difference_vote + last.high_share_vote + last.ratio_vote;
  let noteText =
    `Разность ${figure(last.share_difference)} ${last.difference_vote ? '≤' : '>'} ${figure(rules.formal_share_difference)} — ${vote(last.difference_vote)}; ` +
    `сильные группы ${figure(last.high_share)} % ${last.high_share_vote ? '≥' : '<'} ${figure(rules.free_high_share)} % — ${vote(last.high_share_vote)}; ` +
    `отношение ${figure(last.share_ratio)} ${last.ratio_vote ? '≥' : '<'} ${figure(rules.free_share_ratio)} — ${vote(last.ratio_vote)}. ` +
    `Голосов за свободные стили: ${free} из ${rules.vote_count} — ${side(last.second_verdict)}.`;
  if (s.votes.length > 1) noteText += ' Тема сняла конфликтующие группы, голосование повторено (шаг 4.12).';
  const kinds = [
    {
      key: 'share_difference',
      vote: 'difference_vote',
      boundary: rules.formal_share_difference,
      freeBelow: true,
      title: `разность долей; граница — ${figure(rules.formal_share_difference)}`,
      name: 'Разность долей',
      nonNegative: false,
    },
    {
      key: 'high_share',
      vote: 'high_share_vote',
      boundary: rules.free_high_share,
      freeBelow: false,
      title: `доля сильных групп, %; граница — ${figure(rules.free_high_share)} %`,
      name: 'Доля сильных групп, %',
      nonNegative: true,
    },
    {
      key: 'share_ratio',
      vote: 'ratio_vote',
      boundary: rules.free_share_ratio,
      freeBelow: false,
      title: `отношение долей; граница — ${figure(rules.free_share_ratio)}`,
      name: 'Отношение долей',
      nonNegative: true,
    },
  ];
  const charts = kinds.map((k) => {
    const values = s.votes.map((v) => v[k.key]);
    const b = k.boundary;
    return scale({
      width,
      title: k.title,
      boundary: b,
      range: rangeAround(b, values, Math.max(0.5, b * 0.5), k.nonNegative),
      zones: [
        { from: k.freeBelow ? -1e9 : b, to: k.freeBelow ? b : 1e9, kind: FREE, name: 'за свободные' },
        { from: k.freeBelow ? b : -1e9, to: k.freeBelow ? 1e9 : b, kind: FORMAL, name: 'за формальные' },
      ],
      points: values.map((v) => ({ value: v, label: figure(v) })),
    });
  });
  const rows = [];
  s.votes.forEach((v, i) => {
    for (const k of kinds) {
      rows.push([
        (s.votes.length > 1 ? (i === 0 ? 'шаг 4.10: ' : 'шаг 4.12: ') : '') + k.name,
        figure(v[k.key]),
        figure(k.boundary),
        vote(v[k.vote]),
      ]);
    }
  });
  return panel(title, noteText, ...charts, table('Три голоса', ['Голос', 'Значение', 'Граница', 'Голос отдан'], rows));
}

function sureGroupsPanel(r, s, width) {
  const title = 'Надёжные словарные группы (шаг 4.13)';
  if (!s.reached_sure_groups) return panel(title, notReached(r, 'Не понадобились', ''));
  const groups = s.sure_groups;
  if (!groups.length)
    return panel(title, 'Ни одна группа не взята (все совпали с темой, или список пуст) — формальные стили.');
  const noteText = `Порог достигнут у ${s.sure_group_hits} из ${groups.length} групп (нужно больше половины) — ${side(s.sure_groups_say_free)}.`;
  const rowH = 24,
    labelW = 150,
    valueW = 12;
  const max = Math.max(...groups.flatMap((g) => [g.share, g.threshold])) * 1.15 || 1;
  const plot = width - labelW - valueW;
  const height = groups.length * rowH + 30;
  const svg = el('svg', { width, height, viewBox: `0 0 ${width} ${height}`, 'aria-hidden': 'true' });
  svg.append(el('text', { x: 0, y: 14, class: 'chart-title' }, 'доля слов, %; у группы: доля / порог; ▮ — порог'));
  groups.forEach((g, i) => {
    const y = 24 + i * rowH;
    svg.append(
      el(
        'text',
        { x: 0, y: y + 14, class: 'chart-label' },
        `${g.reached ? '✓ ' : '✗ '}${g.name}  ${figure(g.share)} / ${figure(g.threshold)}`,
      ),
    );
    svg.append(
      el('rect', { x: labelW, y: y + 3, width: Math.max(1, (g.share / max) * plot), height: rowH - 10, fill: BLUE }),
    );
    const tx = labelW + (g.threshold / max) * plot;
    svg.append(el('rect', { x: tx - 2.5, y: y, width: 5, height: rowH - 4, fill: ORANGE_INK }));
  });
  const rows = groups.map((g) => [
    g.name,
    figure(g.share),
    figure(g.threshold),
    count(g.hits),
    g.reached ? 'да' : 'нет',
  ]);
  return panel(
    title,
    noteText,
    svg,
    table('Надёжные группы', ['Группа', 'Доля, %', 'Порог, %', 'Слов', 'Порог достигнут'], rows),
  );
}

// The path of the run through the steps, as the desktop's summary says it.
export function runPath(r) {
  const s = r.steps;
  if (!s) return '';
  let path = '';
  if (s.comparisons.length) {
    path = 'Путь: сопоставление критериев (шаги 4.1–4.3)';
    if (s.comparisons.length > 1) path += ' → уточнение по теме (4.4) и повторное сопоставление';
    if (s.votes.length) path += ' → расширенные списки (4.5–4.11)';
    if (s.votes.length > 1) path += ' → уточнение по теме (4.12) и повторное голосование';
    if (s.reached_sure_groups) path += ' → надёжные группы (4.13–4.14)';
    path += '.';
  }
  return path;
}

export function drawSummaryChart(container, r) {
  const s = r.steps;
  if (!s || (!r.verdict && s.avg_word_length === null && s.word_count === null)) {
    const p = html('p', { class: 'note' }, 'Анализ остановился на проверке входных данных: критерии не посчитаны.');
    container.replaceChildren(p);
    return;
  }
  const available = container.clientWidth || 600;
  const wide = available >= 900;
  const width = Math.max(280, Math.min(560, wide ? available / 2 - 24 : available - 4));
  const panels = [
    wordLengthPanel(r, s, width),
    groupSharesPanel(r, s, width),
    votesPanel(r, s, width),
    sureGroupsPanel(r, s, width),
  ];
  container.replaceChildren(html('div', { class: 'summary-grid' }, ...panels));
}

export function drawProfileChart(container, r) {
  const profile = r.explain?.profile || [];
  if (profile.length < 2) {
    const p = html(
      'p',
      { class: 'note' },
      profile.length === 0
        ? 'Профиль строится для текстов длиннее 3000 слов: текст делится на окна по 1000 слов, каждое следующее сдвинуто на половину.'
        : 'В тексте одно окно профиля: смотрите сводку критериев.',
    );
    container.replaceChildren(p);
    return;
  }
  const W = Math.max(300, Math.min(1300, container.clientWidth || 1200)),
    H = W < 600 ? 220 : 250;
  const left = 40,
    right = 40,
    top = 16,
    bottom = 40;
  const plotW = W - left - right,
    plotH = H - top - bottom;
  const textEnd = Math.max(...profile.map((w) => w.end));
  const mid = (w) => (w.start + w.end) / 2;
  const lengths = profile.map((w) => w.avg_word_length);
  const diffs = profile.map((w) => w.share_difference);
  const lMin = Math.min(5, Math.floor(Math.min(...lengths))),
    lMax = Math.max(7, Math.ceil(Math.max(...lengths)));
  const dAbs = Math.max(2, Math.ceil(Math.max(...diffs.map(Math.abs))));
  const x = (pos) => left + (pos / textEnd) * plotW;
  const yL = (v) => top + plotH - ((v - lMin) / (lMax - lMin)) * plotH;
  const yD = (v) => top + plotH - ((v + dAbs) / (2 * dAbs)) * plotH;

  const svg = el('svg', { width: W, viewBox: `0 0 ${W} ${H}`, 'aria-hidden': 'true', class: 'profile-svg' });
  svg.append(el('rect', { x: left, y: top, width: plotW, height: plotH, class: 'chart-plot' }));
  for (let v = lMin; v <= lMax; ++v) {
    svg.append(el('text', { x: left - 6, y: yL(v) + 4, 'text-anchor': 'end', class: 'axis blue' }, String(v)));
  }
  for (const v of [-dAbs, 0, dAbs]) {
    svg.append(el('text', { x: W - right + 6, y: yD(v) + 4, class: 'axis orange' }, figure(v, 0)));
  }
  for (const p of [0, 25, 50, 75, 100]) {
    svg.append(
      el('text', { x: x((textEnd * p) / 100), y: H - bottom + 16, 'text-anchor': 'middle', class: 'axis' }, `${p} %`),
    );
  }
  svg.append(el('text', { x: left + plotW / 2, y: H - 6, 'text-anchor': 'middle', class: 'axis' }, 'место в тексте'));
  svg.append(el('line', { x1: left, x2: left + plotW, y1: yL(6), y2: yL(6), stroke: BLUE, class: 'chart-dash' }));
  svg.append(el('line', { x1: left, x2: left + plotW, y1: yD(0), y2: yD(0), stroke: ORANGE_INK, class: 'chart-dash' }));
  const path = (values, y) =>
    profile.map((w, i) => `${i ? 'L' : 'M'}${x(mid(w)).toFixed(1)},${y(values[i]).toFixed(1)}`).join(' ');
  svg.append(el('path', { d: path(lengths, yL), stroke: BLUE, class: 'chart-line' }));
  // The difference dashed as well as orange, so that the two lines differ
  // without their colours.
  svg.append(el('path', { d: path(diffs, yD), stroke: ORANGE_INK, class: 'chart-line dashed' }));
  if (profile.length <= 400) {
    profile.forEach((w, i) => {
      const tip = `знаки ${count(w.start + 1)}–${count(w.end)}: средняя длина слова ${figure(w.avg_word_length)}, разность долей ${figure(w.share_difference)} %`;
      const dot = el('circle', { cx: x(mid(w)), cy: yL(lengths[i]), r: 3, fill: BLUE });
      dot.append(el('title', {}, tip));
      const dot2 = el('rect', { x: x(mid(w)) - 3, y: yD(diffs[i]) - 3, width: 6, height: 6, fill: ORANGE_INK });
      dot2.append(el('title', {}, tip));
      svg.append(dot, dot2);
    });
  }
  const key = (cls, text) => html('span', { class: cls }, text);
  const legend = html(
    'p',
    { class: 'chart-legend' },
    key('key blue', 'средняя длина слова окна (левая шкала, граница 6)'),
    key('key orange', 'разность долей групп окна, % (правая шкала, граница 0; пунктир)'),
  );
  const rows = profile.map((w, i) => [
    String(i + 1),
    `${count(w.start + 1)}–${count(w.end)}`,
    figure(w.avg_word_length),
    figure(w.share_difference),
  ]);
  const details = html(
    'details',
    { class: 'profile-table' },
    html('summary', {}, `Таблица профиля: ${count(profile.length)} окон`),
    table('Профиль стиля по окнам', ['Окно', 'Знаки', 'Средняя длина слова', 'Разность долей, %'], rows),
  );
  container.replaceChildren(svg, legend, details);
}
