import type { NewsItem } from "./records";

/** The AI page with a question typed in, as the top bar and the palette hand it over. */
export const askAiLink = (question: string): string => `/ai?q=${encodeURIComponent(question)}`;

/** The AI page asked to read one article and summarise it, sent at once. */
export function newsChatLink(article: Pick<NewsItem, "id" | "title">): string {
  const prompt = [
    "就这条资讯聊。先用 read_news 把原文读出来（id 见下），然后**先给一段提炼**，提炼完就停，等我追问：",
    "",
    `资讯 id：${article.id}`,
    `标题：${article.title}`,
    "",
    "提炼按这个结构，每条一两句，不要展开成文章：",
    "1. 核心事实 —— 发生了什么，谁对谁；",
    "2. 品种与方向 —— 涉及哪些品种，多/空/中性，力度估计（强/中/弱）；",
    "3. 对盘面的含义 —— 结合当前行情说，别只复述新闻；",
    "4. 后续要盯什么 —— 数据、事件或时间点。",
    "",
    "我接下来的追问会基于这段提炼，不用每轮都重新读原文。",
  ].join("\n");
  return `${askAiLink(prompt)}&scope=cross&auto=1&ref=${encodeURIComponent(`news:${article.id}`)}`;
}
