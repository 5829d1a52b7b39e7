'use strict';
// The grid of pages, saving and keyboard navigation; the page view is in
// page_view.js. Every request carries the access token from the address.

const SVG_NS = 'http://www.w3.org/2000/svg';
const token = new URLSearchParams(location.search).get('token') || '';
const app = {
  pages: [],        // as /api/pages gives them
  edits: new Map(), // page index -> edited prints, not saved yet
  current: -1,      // page shown in the page view, -1 in the grid
};

function $(id) { return document.getElementById(id); }

function withToken(path) { return path + '?token=' + encodeURIComponent(token); }

async function api(path, options = {}) {
  const headers = Object.assign({ 'X-Fringe-Token': token }, options.headers || {});
  const response = await fetch(path, Object.assign({}, options, { headers }));
  const body = await response.json().catch(() => ({}));
  if (!response.ok) throw new Error(body.error || ('HTTP ' + response.status));
  return body;
}

function setStatus(text, isError = false) {
  const status = $('status');
  status.textContent = text;
  status.classList.toggle('error', isError);
}

// The prints a page shows now: unsaved edits first, then what is saved.
function printsOf(index) {
  return app.edits.get(index) || app.pages[index].photos;
}

function flagsOf(page) { return page.flags || []; }

function isFlagged(index) { return flagsOf(app.pages[index]).length > 0; }

function svgElement(name, attributes) {
  const element = document.createElementNS(SVG_NS, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  return element;
}

// One numbered outline in page coordinates; size is the label's height there.
function drawOutline(parent, photo, number, size) {
  const group = svgElement('g', {});
  const points = photo.corners.map(([x, y]) => x + ',' + y).join(' ');
  group.appendChild(svgElement('polygon', { points }));
  const cx = photo.corners.reduce((s, c) => s + c[0], 0) / 4;
  const cy = photo.corners.reduce((s, c) => s + c[1], 0) / 4;
  const label = svgElement('text', {
    x: cx, y: cy, 'font-size': size, 'stroke-width': size / 6,
    'text-anchor': 'middle', 'dominant-baseline': 'central',
  });
  label.textContent = String(number) + (photo.rotate ? ' ↻' + photo.rotate + '°' : '');
  group.appendChild(label);
  parent.appendChild(group);
  return group;
}

function badge(text, kind) {
  const span = document.createElement('span');
  span.className = 'badge ' + kind;
  span.textContent = text;
  return span;
}

function renderCard(index) {
  const page = app.pages[index];
  const card = document.createElement('div');
  card.className = 'card' + (isFlagged(index) ? ' flagged' : '');
  card.tabIndex = 0;
  card.dataset.index = index;
  const thumb = document.createElement('div');
  thumb.className = 'thumb';
  const img = document.createElement('img');
  img.src = withToken('/api/thumb/' + index);
  img.alt = page.file;
  img.loading = 'eager';
  img.addEventListener('error', () => {
    img.remove();
    const missing = document.createElement('div');
    missing.className = 'missing';
    missing.textContent = 'cannot be shown';
    thumb.prepend(missing);
  });
  thumb.appendChild(img);
  if (page.width > 0) {
    const svg = svgElement('svg', { viewBox: `0 0 ${page.width} ${page.height}` });
    const size = Math.max(page.width, page.height) / 12;
    printsOf(index).forEach((photo, k) => drawOutline(svg, photo, k + 1, size));
    thumb.appendChild(svg);
  }
  card.appendChild(thumb);
  const name = document.createElement('div');
  name.className = 'name';
  name.textContent = (index + 1) + '. ' + page.file;
  card.appendChild(name);
  const badges = document.createElement('div');
  badges.className = 'badges';
  badges.appendChild(badge(printsOf(index).length + ' photo(s)', ''));
  for (const flag of flagsOf(page)) badges.appendChild(badge(flag, 'flag'));
  if (app.edits.has(index)) badges.appendChild(badge('changed', 'edited'));
  else if (page.corrected) badges.appendChild(badge('corrected', 'corrected'));
  card.appendChild(badges);
  card.addEventListener('click', () => openPage(index));
  return card;
}

function updateSummary() {
  const flagged = app.pages.filter((_, i) => isFlagged(i)).length;
  $('summary').textContent =
      `${app.pages.length} pages, ${flagged} flagged, ${app.edits.size} changed`;
  $('save').disabled = app.edits.size === 0;
}

function renderGrid() {
  $('grid').replaceChildren(...app.pages.map((_, i) => renderCard(i)));
  updateSummary();
}

function showGrid() {
  app.current = -1;
  $('page-view').hidden = true;
  $('grid-view').hidden = false;
  renderGrid();
}

function openPage(index) {
  if (index < 0 || index >= app.pages.length) return;
  app.current = index;
  $('grid-view').hidden = true;
  $('page-view').hidden = false;
  pageView.show(index);
}

function nextFlagged() {
  const start = app.current < 0 ? -1 : app.current;
  for (let step = 1; step <= app.pages.length; ++step) {
    const index = (start + step) % app.pages.length;
    if (isFlagged(index)) return openPage(index);
  }
  setStatus('No flagged page');
}

async function saveAll() {
  const indexes = [...app.edits.keys()];
  let saved = 0;
  for (const index of indexes) {
    const photos = app.edits.get(index).map(p => ({
      corners: p.corners.map(([x, y]) => [Math.round(x * 100) / 100, Math.round(y * 100) / 100]),
      edge: p.edge, rotate: p.rotate,
    }));
    try {
      const page = await api('/api/save', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ page: index, photos }),
      });
      app.pages[index] = page;
      app.edits.delete(index);
      ++saved;
    } catch (error) {
      setStatus(`Page ${index + 1} not saved: ${error.message}`, true);
      break;
    }
  }
  if (saved === indexes.length) setStatus(`Saved ${saved} page(s)`);
  if (app.current >= 0) pageView.show(app.current); else renderGrid();
  $('save').disabled = app.edits.size === 0;
}

function onKey(event) {
  if (event.target.tagName === 'SELECT') return;
  if ((event.ctrlKey || event.metaKey) && event.key === 's') {
    event.preventDefault();
    return saveAll();
  }
  const inPage = app.current >= 0;
  const key = event.key;
  if (key === 'f' || key === 'F') return nextFlagged();
  if (!inPage) {
    if (key === 'ArrowRight' || key === 'Enter') openPage(0);
    return;
  }
  if (key === 'Escape') return showGrid();
  if (key === 'ArrowRight' || key === 'PageDown') return openPage(app.current + 1);
  if (key === 'ArrowLeft' || key === 'PageUp') return openPage(app.current - 1);
  pageView.onKey(event);
}

async function start() {
  $('save').addEventListener('click', saveAll);
  $('back').addEventListener('click', showGrid);
  $('prev').addEventListener('click', () => openPage(app.current - 1));
  $('next').addEventListener('click', () => openPage(app.current + 1));
  $('next-flagged').addEventListener('click', nextFlagged);
  document.addEventListener('keydown', onKey);
  window.addEventListener('beforeunload', event => {
    if (app.edits.size > 0) event.preventDefault();
  });
  pageView.wire();
  try {
    const data = await api('/api/pages');
    app.pages = data.pages;
    document.title = 'fringe review: ' + data.results;
    renderGrid();
  } catch (error) {
    setStatus('Cannot load the pages: ' + error.message, true);
  }
}

document.addEventListener('DOMContentLoaded', start);
