/** The privacy policy and the licence agreement. They describe what the program does, so they change when it does. */
import { product } from "@/product";

export type LegalDocId = "privacy" | "terms";

export interface LegalSection {
  id: string;
  title: string;
  paragraphs?: string[];
  bullets?: string[];
  table?: { headers: string[]; rows: string[][] };
  crossRef?: { label: string; targetTab: LegalDocId };
}

export interface LegalDocument {
  id: LegalDocId;
  tabLabel: string;
  title: string;
  version: string;
  updatedAt: string;
  effectiveAt: string;
  summary: string;
  sections: LegalSection[];
}

export const operator = `${product.maker}（占位名称）`;

const dates = { updatedAt: "2026-12-07", effectiveAt: "2026-12-07" };

const privacy: LegalDocument = {
  id: "privacy",
  tabLabel: "隐私政策与信息清单",
  title: "Tessaron 隐私政策与信息清单",
  version: "v2.2.0",
  ...dates,
  summary: `Tessaron 由 ${operator}运营。您的主机、凭据与终端内容保存在您自己的设备上，不会发送给运营方。除检查更新外，所有联网功能都要由您主动使用或开启。`,
  sections: [
    {
      id: "information",
      title: "一、处理的信息",
      table: {
        headers: ["信息类别", "具体内容", "使用场景", "处理目的", "存储位置", "保存期限", "是否上传服务器"],
        rows: [
          [
            "连接配置",
            "主机地址、用户名、指纹、片段、设置",
            "保存与连接主机",
            "建立连接",
            "本机数据目录",
            "至您删除",
            "否",
          ],
          [
            "主机凭据",
            "密码、私钥、口令、TOTP 密钥",
            "登录主机",
            "身份验证",
            "本机，随主机保存的凭据经密库加密",
            "至您删除",
            "否",
          ],
          [
            "本地记录",
            "日志、崩溃报告、命令历史、会话录像、MCP 审计",
            "运行期间",
            "排障与回看",
            "本机",
            "至您删除或自动轮换",
            "否",
          ],
          [
            "更新检查",
            "软件版本、IP 地址",
            "启动时（可关闭）或手动检查",
            "发现新版本",
            "更新服务器",
            "由服务方决定",
            "是",
          ],
          [
            "匿名统计",
            "设备标识摘要、版本、系统、架构、安装形态、语言、IP 地址",
            "开启后每 30 分钟（默认关闭）",
            "统计活跃安装",
            "运营方服务器",
            "由运营方决定",
            "仅在开启后",
          ],
          [
            "通行证账号",
            "用户名、密码、选填邮箱",
            "注册与登录",
            "识别反馈人",
            "运营方服务器；本机保存账号资料与加密令牌",
            "至您注销",
            "仅在使用时",
          ],
          [
            "意见反馈",
            "内容、评分、联系方式、版本与系统；可选的主机数量与浏览器标识",
            "提交反馈",
            "处理与回复",
            "运营方服务器",
            "由运营方决定",
            "仅在提交时",
          ],
        ],
      },
    },
    {
      id: "third-parties",
      title: "二、第三方服务与组件",
      table: {
        headers: ["服务或组件", "何时使用", "对方得到什么"],
        rows: [
          ["GitHub 公开发布列表", "检查更新，且更新镜像没有新版本时", "软件版本、IP 地址"],
          ["您指定的云同步服务器", "测试、推送或拉取时", "该服务器的登录凭据、设备的系统与架构、经您的口令加密的配置"],
          ["您配置的 AI 服务", "向 AI 助手提问时", "API 密钥、您的提问及随附的终端上下文"],
          ["您接入的 MCP 客户端", "启用 MCP 服务后", "策略允许的主机信息、命令输出与文件内容"],
          ["系统钥匙串与 WebView", "运行期间", "密库密钥与界面内容，均不离开本机"],
        ],
      },
    },
    {
      id: "choices",
      title: "三、您的选择",
      bullets: [
        "在「关于」中关闭启动时检查更新。",
        "在「设置」中开关匿名统计；环境变量 TESSARON_TELEMETRY_OPT_OUT=1 可将其彻底禁用。",
        "在「账号安全」中退出登录或永久注销通行证账号。",
        "在「设置」中导出全部配置；删除数据目录即可清除主机、凭据、日志与录像。",
      ],
    },
    {
      id: "contact",
      title: "四、联系我们",
      paragraphs: [`如需查阅、更正或删除运营方持有的信息，请发送邮件至 ${product.supportEmail}。`],
    },
  ],
};

const terms: LegalDocument = {
  id: "terms",
  tabLabel: "用户协议 (EULA)",
  title: "Tessaron 最终用户许可协议 (EULA)",
  version: "v1.3",
  ...dates,
  summary: `本协议由您与 ${operator}订立。使用 Tessaron 即表示您接受本协议；如不同意，请停止使用。`,
  sections: [
    {
      id: "licence",
      title: "一、许可",
      paragraphs: ["您可以在自己拥有或管理的设备上安装并使用本软件。软件所含的开源组件适用其各自的许可证。"],
    },
    {
      id: "duties",
      title: "二、您的责任",
      bullets: [
        "只连接和操作您有权访问的系统。",
        "妥善保管 PIN、备份口令与同步口令：运营方不持有它们，遗失后无法找回。",
        "AI 建议可能有误。执行其命令或批准 MCP 客户端的操作之前，请自行核对。",
      ],
    },
    {
      id: "privacy",
      title: "三、隐私",
      paragraphs: ["本软件处理哪些信息、何时联网，以隐私政策为准。"],
      crossRef: { label: "查看《Tessaron 隐私政策与信息清单》", targetTab: "privacy" },
    },
    {
      id: "warranty",
      title: "四、免责与终止",
      paragraphs: [
        "在法律允许的范围内，本软件按现状提供，运营方不对因使用本软件造成的数据丢失或服务中断承担责任。请备份重要数据。",
        "您可以随时卸载本软件以终止本协议。",
      ],
    },
  ],
};

export const legalDocuments: Record<LegalDocId, LegalDocument> = { privacy, terms };
