// The charts of a run, drawn as SVG, each with a table of its figures beside
// it (for a screen reader, a keyboard and a finger, which a chart's hover
// does not serve). The summary lays out what the desktop's «Сводка анализа»
// shows, as the engine says it (the run's summary: every heading, note,
// label, scale and table, in the desktop's words): the average word length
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
const FREE = { zone: '#dcefe3', ink: '#1c6b3c' };
const FORMAL = { zone: '#dde7f5', ink: '#24569a' };
const STOPPED = { zone: '#ececec', ink: '#5a5a5a' };
const SIDES = { free: FREE, formal: FORMAL, stopped: STOPPED };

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

// One scale of the summary (a figure or vote round its boundary): the zones
// of both sides named in them, the boundary as a dashed line, the text's
// figures as points with their values (an earlier pass grey and smaller, the
// last black).
function scale(width, { title, boundary, zones, points, low: rangeLow, high: rangeHigh }) {
  const left = 10,
    right = 10,
    top = 34,
    bar = 36,
    height = top + bar + 36;
  const plot = width - left - right;
  const low = rangeLow,
    high = rangeHigh;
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
    const kind = SIDES[z.side] ?? STOPPED;
    svg.append(el('rect', { x: from, y: top, width: to - from, height: bar, fill: kind.zone }));
    // The side's name along the top of its zone, clear of the points below.
    if (to - from > 60)
      svg.append(
        el(
          'text',
          { x: (from + to) / 2, y: top + 12, 'text-anchor': 'middle', class: 'zone-name', fill: kind.ink },
          z.name,
        ),
      );
  }
  const bx = x(boundary);
  svg.append(el('line', { x1: bx, x2: bx, y1: top - 6, y2: top + bar + 4, class: 'chart-boundary' }));
  points.forEach((p, i) => {
    const px = x(p.value);
    const last = p.last;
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

// A panel of the summary: its heading, its note, what it draws, the table of
// its figures.
function panel(p, ...content) {
  return html(
    'section',
    { class: 'summary-panel' },
    html('h4', {}, p.heading),
    html('p', { class: 'note' }, p.note),
    ...(p.drawn ? content : []),
    p.drawn && p.table ? table(p.table.caption, p.table.header, p.table.rows) : null,
  );
}

function wordLengthPanel(p, width) {
  return panel(p, ...p.scales.map((s) => scale(width, s)));
}

function groupSharesPanel(p, width) {
  // Bars of both shares for each pass, the strong groups in the darkened
  // orange, the weak in blue, each value written at its bar's end.
  const rowH = 22,
    labelW = 74,
    valueW = 64;
  const shares = p.passes.flatMap((pass) => [pass.low_share, pass.high_share]);
  const max = Math.max(p.gate ?? 0, ...shares) * 1.1 || 1;
  const plot = width - labelW - valueW;
  const svg = el('svg', { width, 'aria-hidden': 'true' });
  svg.append(el('text', { x: 0, y: 14, class: 'chart-title' }, p.bars_title));
  let y = 24;
  for (const pass of p.passes) {
    if (p.passes.length > 1) {
      svg.append(el('text', { x: labelW, y: y + 8, class: 'chart-note' }, pass.name));
      y += 12;
    }
    for (const [label, value, text, colour] of [
      [p.bar_names[0], pass.low_share, pass.low_text, BLUE],
      [p.bar_names[1], pass.high_share, pass.high_text, ORANGE_INK],
    ]) {
      svg.append(el('text', { x: 0, y: y + 14, class: 'chart-label' }, label));
      svg.append(
        el('rect', { x: labelW, y, width: Math.max(1, (value / max) * plot), height: rowH - 6, fill: colour }),
      );
      svg.append(el('text', { x: labelW + (value / max) * plot + 6, y: y + 13, class: 'chart-value' }, text));
      y += rowH;
    }
  }
  if (p.gate !== null) {
    const gx = labelW + (p.gate / max) * plot;
    const gate = el('line', { x1: gx, x2: gx, y1: 20, y2: y, class: 'chart-boundary' });
    gate.append(el('title', {}, p.gate_name));
    svg.append(gate);
  }
  svg.setAttribute('height', String(y + 4));
  svg.setAttribute('viewBox', `0 0 ${width} ${y + 4}`);
  return panel(p, svg, ...p.scales.map((s) => scale(width, s)));
}

function votesPanel(p, width) {
  return panel(p, ...p.scales.map((s) => scale(width, s)));
}

function sureGroupsPanel(p, width) {
  const rowH = 24,
    labelW = 150,
    valueW = 12;
  const groups = p.groups;
  const max = Math.max(...groups.flatMap((g) => [g.share, g.threshold])) * 1.15 || 1;
  const plot = width - labelW - valueW;
  const height = groups.length * rowH + 30;
  const svg = el('svg', { width, height, viewBox: `0 0 ${width} ${height}`, 'aria-hidden': 'true' });
  svg.append(el('text', { x: 0, y: 14, class: 'chart-title' }, `${p.axis_title}; ▮ — ${p.threshold_name}`));
  groups.forEach((g, i) => {
    const y = 24 + i * rowH;
    svg.append(el('text', { x: 0, y: y + 14, class: 'chart-label' }, g.label));
    svg.append(
      el('rect', { x: labelW, y: y + 3, width: Math.max(1, (g.share / max) * plot), height: rowH - 10, fill: BLUE }),
    );
    const tx = labelW + (g.threshold / max) * plot;
    svg.append(el('rect', { x: tx - 2.5, y: y, width: 5, height: rowH - 4, fill: ORANGE_INK }));
  });
  return panel(p, svg);
}

export function drawSummaryChart(container, r) {
  const s = r.steps;
  const summary = r.summary;
  if (!s || !summary || (!r.verdict && s.avg_word_length === null && s.word_count === null)) {
    const p = html('p', { class: 'note' }, 'Анализ остановился на проверке входных данных: критерии не посчитаны.');
    container.replaceChildren(p);
    return;
  }
  const available = container.clientWidth || 600;
  const wide = available >= 900;
  const width = Math.max(280, Math.min(560, wide ? available / 2 - 24 : available - 4));
  const panels = [
    wordLengthPanel(summary.word_length, width),
    groupSharesPanel(summary.group_shares, width),
    votesPanel(summary.votes, width),
    sureGroupsPanel(summary.sure_groups, width),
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
